#pragma once

#include "analysis/Briefing.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class AppModel;
class TextBlock;
struct Project;

// The tray icon's panel: every brand's latest forecast at a glance, the one change most worth a
// look, the running check, and the app's commands. It reads everything from the model each time
// the model changes; rows, the featured change and the window commands change the model's
// selection and then ask the host to bring the main window forward.
class TrayPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 400;

    explicit TrayPanel(AppModel &model, QWidget *parent = nullptr);

    // The first change worth a look: a foggier prompt, a new name, or a move downwards (an absent
    // share counting as 0); none when there is none.
    static std::optional<Change> featuredChange(const Briefing &briefing);
    // A row's change column: "" without a change, "–" for 0, else "▲ n" or "▼ n".
    static QString changeText(std::optional<int> change);
    // A fall of 10 points or more.
    static bool isDrop(std::optional<int> change) { return change && *change < -9; }

    // The height the panel may take at most, the space its host has between the tray icon and the
    // screen's edge; 0 for no limit. Past it the brand rows scroll between the header and the
    // commands, which stay in view.
    void setRoom(int height);
    int room() const { return m_room; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

public Q_SLOTS:
    // Checks every brand on ChatGPT, one after another, in the background; nothing while a check
    // runs, without a brand or without a way to bill ChatGPT.
    void checkAllNow();
    // Draws the panel afresh from the model (coalesced: once per turn of the event loop).
    void refresh();

Q_SIGNALS:
    // The panel asks its host to open the main window, or to quit.
    void openRequested();
    void quitRequested();

protected:
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Made once: the running check's line (its ring, what it asks, Details and Stop), and the
    // commands under everything (Check all now, Open Corvane, Quit).
    QWidget *newProgress();
    QWidget *newCommands();
    // Draws again what the projects', the reports', the check's and the sign-in's changes touch.
    void followModel(AppModel &model);
    void rebuild();
    // The parts of the panel, each made afresh: the title with the time of the last check, a row
    // per brand (with the one to take focus again, by its brand), and the featured change.
    QWidget *newHeader(const Briefing &briefing);
    QWidget *newRows(const QList<Project> &brands);
    QWidget *newFeatured(const Briefing &briefing);
    // Puts `next` in the panel where `slot` was and deletes the old one.
    void replace(QWidget *&slot, QWidget *next);
    // Gives the rows the height left in the room, all they need when it is enough.
    void fitRows();
    // What Tab reaches, in the panel's order from top to bottom: the rows, the featured change,
    // the running check's buttons, then the commands.
    QList<QWidget *> focusOrder() const;
    void updateRunning();
    void openBrand(const QUuid &project);

    QPointer<AppModel> m_model;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_header = nullptr;
    QScrollArea *m_rowsArea = nullptr;
    QWidget *m_featured = nullptr;
    QPushButton *m_details = nullptr;
    QPushButton *m_open = nullptr;
    int m_room = 0;
    QWidget *m_progress = nullptr;
    QWidget *m_ring = nullptr;
    TextBlock *m_running = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_checkAll = nullptr;
    QToolButton *m_quit = nullptr;
    bool m_pending = false;
};

} // namespace corvane
