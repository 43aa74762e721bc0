#pragma once

// Plays the user's part of the ChatGPT sign-in page for the self-test: it
// notes the authorization address for the checks and sends the browser's
// redirect, with a code and the issued client, to the sign-in's own loopback
// listener. Nothing else is ever fetched.

#include <QMap>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

namespace corvane {

class StubAPI;

namespace SelfTest {

class FakeBrowser {
public:
    explicit FakeBrowser(StubAPI &stub);

    // Records the address's query and nonce in the stub, then fetches the
    // redirect on the next turn of the event loop; returns at once.
    void open(const QUrl &authorizeURL);

    // The query items of an address, item by item: a value sets its name (a
    // later one wins), an item without one removes it.
    static QMap<QString, QString> queryMap(const QUrl &url);
    // Where the browser goes after the user allowed access: the redirect
    // address with the code, the granted scope, the state and the issued client.
    static QUrl redirectFor(const QMap<QString, QString> &query);

private:
    StubAPI &m_stub;
    // Its own, with no proxy, for the one request to 127.0.0.1.
    QNetworkAccessManager m_network;
};

} // namespace SelfTest

} // namespace corvane
