#pragma once

#include <QByteArray>

class QTextDocument;

// Reads the RTF that word processors write into a QTextDocument: groups,
// paragraphs (alignment, indents, spacing, tab stops), line breaks and tabs,
// bold, italic, underline, strike-through, super- and subscript, hidden text,
// font size, the font table, the colour table, "\'hh" bytes in the code page
// of the document or of the current font, and "\uN" with its fallback
// characters skipped. Destinations it does not show (pictures, style sheets,
// document information, headers, footers, "\*" groups, ...) are skipped whole.
//
// Depends on Qt Core and Gui only. It never fails: damaged or truncated data
// gives whatever could be read, in time linear in the size of the data, and
// groups nested deeper than MaxDepth are skipped rather than followed.
namespace RtfReader {

constexpr int MaxDepth = 100;

struct Result {
    // False when the data did not start with "{\rtf": it was shown as plain text.
    bool rtf = false;
    // False when the data ended inside a group, or a group nested too deep was dropped.
    bool complete = false;
};

// Replaces the document's content with what the data holds.
Result read(const QByteArray& data, QTextDocument* document);

} // namespace RtfReader
