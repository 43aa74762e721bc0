#include "NoticeBanner.h"

#include "app/AppModel.h"
#include "ui/theme/Focus.h"
#include "ui/theme/OnScreen.h"
#include "ui/theme/ProminentStyle.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TextBlock.h"
#include "ui/theme/TextLinkStyle.h"
#include "ui/theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The fog pictogram, in amber, on the text's first line.
class FogMark : public QWidget {
public:
    explicit FogMark(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(Symbols::size(Theme::textFont(TextStyle::callout).pixelSize()).toSize() + QSize(2, 2));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Symbols::draw(p, QStringLiteral("cloud.fog.fill"), QRectF(1, 1, width() - 2, height() - 2), Theme::amber.color(),
                      Theme::amber.color());
    }
};

} // namespace

NoticeBanner::NoticeBanner(AppModel &model, QWidget *parent)
    : RoundedPanel(Theme::card, 14, 12, 0, parent), m_model(model)
{
    setObjectName(QStringLiteral("noticeBanner"));
    setBorder(Theme::sun, 1.5);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->setContentsMargins(0, 0, 0, 0);
    stack()->addLayout(row);

    auto *mark = new FogMark(this);
    row->addWidget(mark, 0, Qt::AlignTop);

    // The notice may carry a server's words: plain text, never markup.
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFocusPolicy(Qt::StrongFocus);
    m_text->setFont(Theme::textFont(TextStyle::callout));
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A word longer than the line (a server's address, say) is cut, never widens the window.
    m_text->setMinimumWidth(1);
    row->addWidget(m_text, 1, Qt::AlignTop);

    m_manageUsage = new QPushButton(QStringLiteral("Manage usage"), this);
    ProminentStyle::apply(m_manageUsage);
    m_manageUsage->setObjectName(QStringLiteral("manageUsage"));
    m_manageUsage->setDefault(false);
    m_manageUsage->setAutoDefault(false);
    Focus::onPress(m_manageUsage, Focus::Press::shows, &QPushButton::clicked, this, [this] { m_model.openUsagePage(); });
    row->addWidget(m_manageUsage, 0, Qt::AlignTop);

    auto *dismiss = new QPushButton(QStringLiteral("Dismiss"), this);
    dismiss->setObjectName(QStringLiteral("dismissNotice"));
    TextLinkStyle::apply(dismiss);
    Focus::onPress(dismiss, Focus::Press::acts, &QPushButton::clicked, this, [this] { m_model.dismissNotice(); });
    row->addWidget(dismiss, 0, Qt::AlignTop);

    connect(&model, &AppModel::noticeChanged, this, &NoticeBanner::follow);
    follow();
    // Drawn with the notice, the banner has shown it to the user; under the introduction it has not.
    whenDrawn(this, [this] { m_model.noticeSeen(); });
}

QString NoticeBanner::text() const
{
    return m_model.notice().value_or(QString());
}

bool NoticeBanner::offersManageUsage(const QString &notice)
{
    return notice.contains(QStringLiteral("ChatGPT Settings \u2192 Usage"), Qt::CaseSensitive);
}

void NoticeBanner::follow()
{
    const QString notice = m_model.notice().value_or(QString());
    // A notice may carry a name of any length: the banner lays out what a few screens hold.
    m_text->setText(showablePart(notice, m_text->font(), 0, 0));
    m_manageUsage->setVisible(offersManageUsage(notice));
    setVisible(m_model.notice().has_value());
}

} // namespace corvane
