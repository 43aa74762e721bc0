#pragma once

class QGridLayout;
class QWidget;

namespace corvane {

// A grid without margins filling `holder`.
QGridLayout *marginlessGrid(QWidget *holder, int horizontalSpacing, int verticalSpacing);

} // namespace corvane
