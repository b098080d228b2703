#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

namespace TestSupport {

// Whether every glyph the font (with the fonts it falls back to) shapes `text` into has an outline:
// a character no font has comes out as glyph 0 or an empty outline, drawn as a blank or a box.
inline bool everyGlyphHasAnOutline(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (quint32 index : run.glyphIndexes()) {
            ++glyphs;
            if (index == 0 || run.rawFont().pathForGlyph(index).isEmpty())
                return false;
        }
    }
    return glyphs > 0;
}

} // namespace TestSupport
