#pragma once

// A project's stored answers as CSV for a spreadsheet: a header line, then one
// line per answer in run and answer order, every field in double quotes.

#include "model/Project.h"

#include <QString>

namespace corvane {

class AnswersCSV {
public:
    static inline const QString header = QStringLiteral(
        "date,assistant,mode,model,prompt,ask,tags,brand_named,position,sentiment,brands_named,sources,answer");

    // The CSV text, lines joined by "\n" without a last one. Throws AppError
    // when the names could not be searched.
    static QString text(const Project &project);
    // The name a save panel suggests: the brand followed by " answers.csv".
    static QString fileName(const Project &project);
    // Writes the text to `path` atomically, so a failed write leaves an
    // earlier file whole, each line as it is made, so the whole text never
    // stands in memory. Throws AppError saying which file could not be saved.
    static void write(const Project &project, const QString &path);
};

} // namespace corvane
