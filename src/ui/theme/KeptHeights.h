#pragma once

#include <QVarLengthArray>

#include <utility>

namespace corvane {

// The heights a widget of wrapped text gave for the widths it was asked at, the latest `kept` of
// them. Layouts ask one widget at the same few widths over and over (its natural width, the width
// it gets, the narrower ones of the columns beside it, then the same again once a scroll bar has
// come), and each new answer lays the text out afresh.
template<typename Height, qsizetype kept = 8>
class KeptHeights {
public:
    template<typename Measure>
    Height at(int width, Measure measure)
    {
        for (const auto &[known, height] : std::as_const(m_heights)) {
            if (known == width)
                return height;
        }
        const Height height = measure(width);
        if (m_heights.size() == kept)
            m_heights.remove(0);
        m_heights.append({width, height});
        return height;
    }
    void clear() { m_heights.clear(); }

private:
    QVarLengthArray<std::pair<int, Height>, kept> m_heights; // the latest last
};

} // namespace corvane
