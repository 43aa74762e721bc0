#pragma once

#include "analysis/Report.h"
#include "ui/theme/BulletGraph.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane {

class Card;

// The four cards under the forecast's hero, two by two: Readings beside Fog warnings, then Who's
// visible beside Clearing ahead, the side cards at a fixed width; in a narrow window each side
// card stands under its neighbour at the full width. Fog warnings open their prompt's
// answers and the brands found in answers can be tracked, each only when given its action.
class ForecastCards : public QWidget {
    Q_OBJECT
public:
    using TrackAction = std::function<void(const QString &name)>;
    using OpenPromptAction = std::function<void(const QUuid &promptID)>;

    // One row of the Readings card.
    struct Reading {
        QString label;
        QString value;
        QString note;
        std::optional<Bullet> bullet;
        friend bool operator==(const Reading &, const Reading &) = default;
    };

    ForecastCards(const Report &report, TrackAction onTrack = {}, OpenPromptAction onOpenPrompt = {},
                  QWidget *parent = nullptr);

    static QList<Reading> readings(const Report &report);
    static QString positionNote(std::optional<double> avgPosition);

    // How many fog warnings and discovered brands are listed at most.
    static constexpr int shownFogWarnings = 4;
    static constexpr int shownDiscovered = 4;
    static constexpr int sideCardWidth = 360;
    // The least a "Who's visible" name keeps of its width.
    static constexpr int leastVoiceNameWidth = 80;

private:
    Card *readingsCard(const Report &report);
    Card *fogWarningsCard(const Report &report);
    Card *whosVisibleCard(const Report &report);
    QWidget *alsoShowingUp(const Report &report);
    Card *clearingAheadCard(const Report &report);

    TrackAction m_onTrack;
    OpenPromptAction m_onOpenPrompt;
};

} // namespace corvane
