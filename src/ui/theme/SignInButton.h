#pragma once

#include <QPushButton>

namespace corvane {

// How the ChatGPT sign-in button is dressed.
enum class SignInDress {
    // The introduction's: a pictogram before the label, at least 52 points high and as wide as
    // its column; drawn at 0.6 while disabled, with a white focus ring inside the capsule.
    wide,
    // The Settings window's: the label alone, padded 14 by 6; drawn at 0.5 while disabled, with a
    // sun focus ring on the capsule's edge.
    compact,
    // The new-brand sheet's: the label alone in the title-3 style, padded 18 by 9; drawn at 0.5
    // while disabled, with the theme's focus ring inside the capsule.
    sheet,
};

// The ChatGPT sign-in button: white semibold text (body, or title 3 in the sheet) on a black
// capsule, at 0.8 while pressed.
// It is never a form's default button: Return presses it only while it has the focus.
class SignInButton : public QPushButton {
    Q_OBJECT
public:
    explicit SignInButton(SignInDress dress, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SignInDress m_dress;
};

} // namespace corvane
