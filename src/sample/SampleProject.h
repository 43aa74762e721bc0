#pragma once

// The fixed demo data that the self-test, the render tools and the view tests work on instead of a
// user's store: a CRM brand with three buyer questions and canned answers from two assistants.

#include "model/Project.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace corvane {

namespace SelfTest {

// The five sites the fixtures cite, as the source folding reduces them: the brand's own site (also
// the sample's website), a review site, a forum, an encyclopedia and the competitor Salesforce's site.
namespace FixtureDomain {
inline const QString brand = QStringLiteral("hubspot.com");
inline const QString reviews = QStringLiteral("g2.com");
inline const QString forum = QStringLiteral("reddit.com");
inline const QString encyclopedia = QStringLiteral("wikipedia.org");
inline const QString competitor = QStringLiteral("salesforce.com");
} // namespace FixtureDomain

// The brand name that on-device readings report at the first two positions: shaped like a web
// domain and found in no answer text.
inline const QString discoveredBrand = QStringLiteral("Leadloop.com");

// The sample project: two checks, or with `withHistory` four checks whose answers carry sources,
// sentiment and brand lists. Identifiers are fresh and dates count back from now.
Project sampleProject(bool withHistory);

// One answer per pair of identifier and text, up to the shorter list, in order.
QList<Answer> sampleAnswers(const QList<QUuid> &promptIDs, const QStringList &texts);
// One answer per text, all for `promptID`, in order.
QList<Answer> answers(const QStringList &texts, const QUuid &promptID);

// Two citation URLs chosen by words in a prompt's text (case-sensitive).
QStringList cannedSources(const QString &promptText);

} // namespace SelfTest

} // namespace corvane
