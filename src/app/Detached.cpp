/*
 * Shows a detached task's failure sentence in the model's notice line.
 */
#include "Detached.h"

namespace corvane {

void showInNotice(QObject &model, const QString &sentence)
{
    static_cast<AppModel &>(model).setNotice(sentence);
}

} // namespace corvane
