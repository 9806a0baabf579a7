/*
 * Reads RTF, or plain text when the data does not start with "{\rtf", into a QTextDocument. The
 * parser walks the bytes once: braces push and pop a Group holding character, paragraph and
 * destination state; control words are looked up in a static table and acted on by handleWord();
 * text bytes collect in m_bytes until a format change decodes them in the current font's code page
 * into m_run, which is inserted with the current character format. Font and colour tables fill
 * m_fonts and m_colours, which \f, \cf and \cb index later. Limits bound nesting depth, table
 * sizes, tab stops and measures.
 */
#include "RtfReader.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace RtfReader {
namespace {

// Windows-1252 from 0x80 to 0x9F; every other byte is Latin-1. Built in, so
// the code page nearly every file uses does not depend on ICU being there.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Marks fonts whose bytes go through symbolChar() instead of a decoder; negative, so it cannot
// clash with a real code page.
constexpr int kSymbolCodePage = -2; // fonts of the symbol character set
// These caps keep the tables and tab lists bounded whatever the file holds.
constexpr int kMaxTableEntries = 4096;
constexpr int kMaxTabStops = 64;
constexpr int kMaxTwips = 31680; // 22 inches, more than any page
// Parameters saturate at this value as their digits are read, so value * 10 cannot overflow and
// the result always fits in an int.
constexpr int kMaxParam = 1000000000;

// Bytes 0x80 to 0x9F come from the table; every other byte maps to the same code point, e.g. 0x41
// stays U+0041.
char16_t cp1252(uchar b)
{
    return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b);
}

QString fromCp1252(const QByteArray& bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes)
        s.append(QChar(cp1252(uchar(c))));
    return s;
}

// Symbol fonts hold pictures at Latin positions; the few used as list
// bullets become their Unicode look-alikes, so no symbol font is needed.
char16_t symbolChar(uchar b)
{
    switch (b) {
    case 0xB7: return 0x2022; // Symbol: bullet
    case 0xA7: return 0x25AA; // Wingdings: small square
    case 0xD8: return 0x27A2; // Wingdings: arrowhead
    case 0xFC: return 0x2713; // Wingdings: check mark
    case 0x76: return 0x2756; // Wingdings: diamond
    case 0x71: return 0x2751; // Wingdings: shadowed square
    case 0x6E: return 0x25A0; // Wingdings: black square
    case 0x6C: return 0x25CF; // Wingdings: black circle
    // Any byte not listed falls back to Windows-1252.
    default: return cp1252(b);
    }
}

// Maps a font table's \fcharset number to a code page. 0 means none is known, and the font then
// follows the document's code page.
int codePageForCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return kSymbolCodePage;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0; // the document's code page
    }
}

// Names to try for a QStringDecoder, in order, and decode() keeps the first valid one; code pages
// not listed try windows-N, IBMN and cpN, e.g. 1251 tries windows-1251, IBM1251 and cp1251.
QList<QByteArray> decoderNames(int codePage)
{
    switch (codePage) {
    case 65001: return {"UTF-8"};
    case 10000: return {"macintosh"};
    case 932: return {"windows-31j", "Shift_JIS"};
    case 936: return {"GBK"};
    case 949: return {"windows-949", "EUC-KR"};
    case 950: return {"Big5"};
    case 1361: return {"johab"};
    default: break;
    }
    const QByteArray n = QByteArray::number(codePage);
    return {"windows-" + n, "IBM" + n, "cp" + n};
}

// Text characters that would upset the document or mean nothing on screen.
void appendSanitized(QString& out, QChar ch)
{
    const char16_t u = ch.unicode();
    // Control characters other than tab are dropped; breaks reach the document only through
    // endParagraph() and the line separator.
    if (u < 0x20 && u != '\t')
        return;
    // U+2029 is the separator QTextDocument puts between blocks, so inside text it becomes a line
    // break instead.
    if (u == 0x2029) {
        out.append(QChar::LineSeparator);
    } else if (u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC) {
        // QTextDocument's own frame and object markers.
        out.append(QChar::ReplacementCharacter);
    } else {
        out.append(ch);
    }
}

// Where text goes in the current group: the body, nowhere, or the font or colour table being read.
enum class Dest : quint8 { Text, Skip, FontTable, ColourTable };

struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    qint8 script = 0; // 1 superscript, -1 subscript
    // Half-points, as \fs gives them: 24 is 12 pt.
    int halfPoints = 24;
    int font = -1; // -1: the default font
    int foreground = 0; // colour table index; 0 is automatic
    int background = 0;
};

struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0; // twips
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    // Twips as \sl gives them. 0 means automatic, a negative value an exact height, and with
    // lineMultiple 240 is single spacing.
    int lineSpacing = 0;
    bool lineMultiple = false;
    QList<QTextOption::Tab> tabs;
    // The kind of the next \tx stop; it goes back to left after each stop.
    QTextOption::TabType nextTab = QTextOption::LeftTab;
};

// Saved on '{' and restored on '}', so anything set inside a group ends with it.
struct Group {
    Dest dest = Dest::Text;
    CharState chr;
    ParaState para;
    int uc = 1;
};

struct FontEntry {
    QString name;
    int codePage = 0; // 0: the document's
    QFont::StyleHint hint = QFont::AnyStyle;
};

enum class Word {
    // Destinations
    FontTable, ColourTable, SkipDest,
    // Document
    Ansi, Mac, Pc, Pca, AnsiCpg, DefaultFont, DefaultTab,
    // Font table
    FontCharset, FontFamily,
    // Colour table
    Red, Green, Blue,
    // Text
    Par, Line, Tab, Cell, Unicode, UnicodeSkip, Special,
    // Character formatting
    Plain, Bold, Italic, Underline, UnderlineNone, Strike, Hidden, FontSize, Font, Foreground, Background,
    Super, Sub, NoSuperSub, Up, Down,
    // Paragraph formatting
    Pard, AlignLeft, AlignCentre, AlignRight, AlignJustify, LeftIndent, RightIndent, FirstIndent, SpaceBefore,
    SpaceAfter, LineSpacing, LineMultiple, TabStop, TabRight, TabCentre, TabDecimal,
    Binary,
};

struct WordInfo {
    Word word;
    char16_t value = 0; // the character of a Special, the style hint of a FontFamily
};

// Built once on first call; the keys view string literals, which last for the whole program.
const std::unordered_map<std::string_view, WordInfo>& words()
{
    static const std::unordered_map<std::string_view, WordInfo> table = [] {
        std::unordered_map<std::string_view, WordInfo> t{
            {"fonttbl", {Word::FontTable}},
            {"colortbl", {Word::ColourTable}},
            {"ansi", {Word::Ansi}},
            {"mac", {Word::Mac}},
            {"pc", {Word::Pc}},
            {"pca", {Word::Pca}},
            {"ansicpg", {Word::AnsiCpg}},
            {"deff", {Word::DefaultFont}},
            {"deftab", {Word::DefaultTab}},
            {"fcharset", {Word::FontCharset}},
            {"fnil", {Word::FontFamily, QFont::AnyStyle}},
            {"froman", {Word::FontFamily, QFont::Serif}},
            {"fswiss", {Word::FontFamily, QFont::SansSerif}},
            {"fmodern", {Word::FontFamily, QFont::TypeWriter}},
            {"fscript", {Word::FontFamily, QFont::Cursive}},
            {"fdecor", {Word::FontFamily, QFont::Decorative}},
            {"ftech", {Word::FontFamily, QFont::AnyStyle}},
            {"fbidi", {Word::FontFamily, QFont::AnyStyle}},
            {"red", {Word::Red}},
            {"green", {Word::Green}},
            {"blue", {Word::Blue}},
            {"par", {Word::Par}},
            {"sect", {Word::Par}},
            {"page", {Word::Par}},
            {"row", {Word::Par}},
            {"line", {Word::Line}},
            {"tab", {Word::Tab}},
            {"cell", {Word::Cell}},
            {"nestcell", {Word::Cell}},
            {"u", {Word::Unicode}},
            {"uc", {Word::UnicodeSkip}},
            {"emdash", {Word::Special, 0x2014}},
            {"endash", {Word::Special, 0x2013}},
            {"bullet", {Word::Special, 0x2022}},
            {"lquote", {Word::Special, 0x2018}},
            {"rquote", {Word::Special, 0x2019}},
            {"ldblquote", {Word::Special, 0x201C}},
            {"rdblquote", {Word::Special, 0x201D}},
            {"emspace", {Word::Special, 0x2003}},
            {"enspace", {Word::Special, 0x2002}},
            {"qmspace", {Word::Special, 0x2005}},
            {"zwj", {Word::Special, 0x200D}},
            {"zwnj", {Word::Special, 0x200C}},
            {"ltrmark", {Word::Special, 0x200E}},
            {"rtlmark", {Word::Special, 0x200F}},
            {"plain", {Word::Plain}},
            {"b", {Word::Bold}},
            {"i", {Word::Italic}},
            {"ul", {Word::Underline}},
            {"uld", {Word::Underline}},
            {"uldash", {Word::Underline}},
            {"uldashd", {Word::Underline}},
            {"uldashdd", {Word::Underline}},
            {"uldb", {Word::Underline}},
            {"ulhwave", {Word::Underline}},
            {"ulldash", {Word::Underline}},
            {"ulth", {Word::Underline}},
            {"ulthd", {Word::Underline}},
            {"ulthdash", {Word::Underline}},
            {"ulw", {Word::Underline}},
            {"ulwave", {Word::Underline}},
            {"ulnone", {Word::UnderlineNone}},
            {"strike", {Word::Strike}},
            {"striked", {Word::Strike}},
            {"v", {Word::Hidden}},
            {"fs", {Word::FontSize}},
            {"f", {Word::Font}},
            {"cf", {Word::Foreground}},
            {"cb", {Word::Background}},
            {"highlight", {Word::Background}},
            {"super", {Word::Super}},
            {"sub", {Word::Sub}},
            {"nosupersub", {Word::NoSuperSub}},
            {"up", {Word::Up}},
            {"dn", {Word::Down}},
            {"pard", {Word::Pard}},
            {"ql", {Word::AlignLeft}},
            {"qc", {Word::AlignCentre}},
            {"qr", {Word::AlignRight}},
            {"qj", {Word::AlignJustify}},
            {"qd", {Word::AlignJustify}},
            {"li", {Word::LeftIndent}},
            {"ri", {Word::RightIndent}},
            {"fi", {Word::FirstIndent}},
            {"sb", {Word::SpaceBefore}},
            {"sa", {Word::SpaceAfter}},
            {"sl", {Word::LineSpacing}},
            {"slmult", {Word::LineMultiple}},
            {"tx", {Word::TabStop}},
            {"tqr", {Word::TabRight}},
            {"tqc", {Word::TabCentre}},
            {"tqdec", {Word::TabDecimal}},
            {"bin", {Word::Binary}},
        };
        // Destinations whose content is not text for the reader; "\*" groups
        // are skipped as well, whatever word follows.
        for (std::string_view d :
             {"pict", "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
              "footerr", "footerf", "footnote", "annotation", "atnid", "atnauthor", "atndate", "atnref", "object",
              "objdata", "nonshppict", "shp", "shpinst", "shprslt", "fldinst", "themedata", "colorschememapping",
              "latentstyles", "datastore", "xmlnstbl", "listtable", "listoverridetable", "revtbl", "rsidtbl",
              "filetbl", "pgdsctbl", "author", "operator", "title", "subject", "keywords", "comment", "doccomm",
              "company", "category", "manager", "hlinkbase", "creatim", "revtim", "printim", "buptim", "template",
              "generator", "userprops", "docvar", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc", "xe", "tc", "txe",
              "rxe", "bkmkstart", "bkmkend", "formfield", "ffname", "pn", "pntxta", "pntxtb",
              "mmathPr", "wgrffmtfilter", "background", "blipuid", "falt", "panose", "fname"})
            t.emplace(d, WordInfo{Word::SkipDest});
        return t;
    }();
    return table;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// -1 for a non-hex character, which controlSymbol() takes to mean the "\'" is no escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// 15 twips per pixel, that is 1440 twips per inch at 96 pixels per inch: 720 twips become 48
// pixels.
qreal twipsToPixels(int twips)
{
    return twips / 15.0;
}

class Parser
{
public:
    Parser(const QByteArray& data, QTextDocument* document)
        : m_p(data.constData())
        , m_end(data.constData() + data.size())
        , m_doc(document)
        , m_cursor(document)
    {
    }

    Result run();

private:
    // Inside a skipped destination or beyond the depth limit, text and words are still read so the
    // braces pair up, but nothing is acted on.
    bool ignoring() const { return m_overflow > 0 || m_cur.dest == Dest::Skip; }

    void openGroup();
    bool closeGroup();
    void controlWord();
    void controlSymbol(char c);
    void handleWord(const WordInfo& info, bool hasParam, int param);
    void textByte(uchar b);
    void hexByte(uchar b);
    void appendUnit(char16_t u);

    void flushBytes();
    void flushRun();
    void endParagraph();
    void commitFont();
    void commitColour();

    const FontEntry* font(int index) const;
    int codePageNow() const;
    QString decode(const QByteArray& bytes, int codePage);
    QTextCharFormat charFormat() const;
    QTextBlockFormat blockFormat() const;

    const char* m_p;
    const char* m_end;
    QTextDocument* m_doc;
    QTextCursor m_cursor;

    QList<Group> m_stack; // the states of the enclosing groups
    Group m_cur;
    int m_overflow = 0; // groups open beyond MaxDepth, read but not followed
    // Set once any group has been dropped for depth; the result then reports the document as
    // incomplete.
    bool m_dropped = false;
    int m_skipChars = 0; // fallback characters of a "\uN" still to skip
    char16_t m_pendingHigh = 0;

    // Windows-1252 until \ansicpg, \mac, \pc or \pca says otherwise.
    int m_docCodePage = 1252;
    int m_defaultFont = -1;
    int m_defaultTab = 720; // twips between the default tab stops
    QHash<int, FontEntry> m_fonts;
    QList<QColor> m_colours;
    // One decoder per code page, made on first use. A null entry records that no name worked, so
    // the search is not repeated for every run.
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;

    // The font table entry being read.
    int m_fontIndex = -1;
    int m_fontCharset = -1;
    QFont::StyleHint m_fontHint = QFont::AnyStyle;
    // Raw bytes of the font name, decoded only when the entry is committed, once its charset is
    // known.
    QByteArray m_fontName;
    // The colour table entry being read.
    int m_rgb[3] = {0, 0, 0};
    // An entry with no \red, \green or \blue, like the empty one before the first ';', stores an
    // invalid colour, which means automatic.
    bool m_rgbSeen = false;

    QByteArray m_bytes; // text bytes not yet decoded
    QString m_run;      // decoded text in the current character format
};

// Reads until the data ends or the outermost group closes; anything after that closing brace is
// ignored. The last paragraph has no \par of its own, so it gets the final formats here, and the
// default tab distance is applied at the end so \deftab counts wherever it appeared.
Result Parser::run()
{
    m_cursor.beginEditBlock();
    bool closed = false;
    while (m_p < m_end && !closed) {
        const char c = *m_p++;
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            closed = !closeGroup();
            break;
        case '\\':
            controlWord();
            break;
        // Raw line breaks carry no meaning in RTF; only an escaped one ends a paragraph.
        case '\r':
        case '\n':
            break;
        default:
            textByte(uchar(c));
            break;
        }
    }
    flushRun();
    m_cursor.setBlockFormat(blockFormat());
    m_cursor.setBlockCharFormat(charFormat());
    m_cursor.endEditBlock();
    QTextOption option = m_doc->defaultTextOption();
    option.setTabStopDistance(twipsToPixels(m_defaultTab));
    m_doc->setDefaultTextOption(option);
    // The second value is true only when the outermost group closed and no group was dropped for
    // depth.
    return {true, closed && !m_dropped};
}

void Parser::openGroup()
{
    m_skipChars = 0;
    // Beyond MaxDepth nested groups, and inside any group opened past it, braces are only counted
    // so they still pair up; the state is not pushed.
    if (m_overflow > 0 || m_stack.size() >= MaxDepth) {
        ++m_overflow;
        m_dropped = true;
        return;
    }
    // The run is written out before the state is saved, so text before the brace keeps its own
    // format.
    flushRun();
    m_stack.append(m_cur);
}

// False once the outermost group has closed: the document ends there.
bool Parser::closeGroup()
{
    m_skipChars = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return true;
    }
    flushRun();
    // A font entry without a closing ';' is committed when its group ends.
    if (m_cur.dest == Dest::FontTable && !m_fontName.isEmpty())
        commitFont();
    if (m_stack.isEmpty())
        return false;
    // Example: in "{\rtf1 {\b x} y}" the inner '}' restores the non-bold state and returns true;
    // the outer one empties the stack and returns false, which ends run().
    m_cur = m_stack.takeLast();
    return !m_stack.isEmpty();
}

// Called after a backslash. A non-letter makes a control symbol; otherwise letters form the name,
// an optional '-' and digits form the parameter, and one space after them belongs to the word.
void Parser::controlWord()
{
    if (m_p >= m_end)
        return;
    if (!isLetter(*m_p)) {
        controlSymbol(*m_p++);
        return;
    }
    const char* start = m_p;
    while (m_p < m_end && isLetter(*m_p))
        ++m_p;
    // Names are cut to 32 letters, which no key in the table reaches, so an overlong name matches
    // nothing.
    const std::string_view name(start, size_t(std::min<ptrdiff_t>(m_p - start, 32)));

    bool negative = false;
    bool hasParam = false;
    qint64 value = 0;
    // A minus counts only when a digit follows, so in "\b-" the '-' stays text.
    if (m_p + 1 < m_end && *m_p == '-' && isDigit(m_p[1])) {
        negative = true;
        ++m_p;
    }
    while (m_p < m_end && isDigit(*m_p)) {
        hasParam = true;
        value = std::min<qint64>(value * 10 + (*m_p - '0'), kMaxParam);
        ++m_p;
    }
    if (m_p < m_end && *m_p == ' ')
        ++m_p;
    // Without digits the parameter is 0 and hasParam is false, which handleWord() takes as on:
    // "\b" turns bold on and "\b0" turns it off.
    const int param = int(negative ? -value : value);

    const auto& table = words();
    const auto it = table.find(name);
    // \bin is acted on even in skipped groups and fallback text, because its bytes must always be
    // stepped over for the braces to stay paired.
    if (it != table.end() && it->second.word == Word::Binary) {
        // Raw bytes follow, which may hold anything, braces included.
        m_p += std::min<qint64>(std::max(param, 0), m_end - m_p);
        return;
    }
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    // Unknown words are dropped; their group's text is still read unless a "\*" marked the group
    // skipped.
    if (ignoring() || it == table.end())
        return;
    handleWord(it->second, hasParam, param);
}

void Parser::controlSymbol(char c)
{
    if (c == '\'') {
        // A "\'" with fewer than two bytes after it swallows the rest of the data.
        if (m_end - m_p < 2) {
            m_p = m_end;
            return;
        }
        const int hi = hexValue(m_p[0]);
        const int lo = hexValue(m_p[1]);
        if (hi < 0 || lo < 0)
            return; // not an escape after all: what follows is read as text
        m_p += 2;
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        // Example: "\'41" gives the byte 0x41, decoded later in the code page in force.
        hexByte(uchar(hi * 16 + lo));
        return;
    }
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
        // Escaped braces and backslashes are literal text bytes.
        hexByte(uchar(c));
        break;
    case '~':
        appendUnit(0x00A0);
        break;
    case '-':
        appendUnit(0x00AD);
        break;
    case '_':
        appendUnit(0x2011);
        break;
    // Marks the rest of this group as skipped; the run is written out first, so text before the
    // "\*" still reaches the document.
    case '*':
        if (!ignoring()) {
            flushRun();
            m_cur.dest = Dest::Skip;
        }
        break;
    // A backslash before a raw line break is a paragraph mark.
    case '\r':
    case '\n':
        if (!ignoring() && m_cur.dest == Dest::Text)
            endParagraph();
        break;
    default:
        break;
    }
}

void Parser::textByte(uchar b)
{
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    if (ignoring())
        return;
    // In the tables, ';' ends an entry.
    if (m_cur.dest == Dest::FontTable && b == ';') {
        commitFont();
        return;
    }
    if (m_cur.dest == Dest::ColourTable && b == ';') {
        commitColour();
        return;
    }
    // A raw tab bypasses the code page decoder as a character of its own.
    if (b == '\t') {
        appendUnit('\t');
        return;
    }
    hexByte(b);
}

// A byte of text, escaped or not, in the current code page.
void Parser::hexByte(uchar b)
{
    if (ignoring())
        return;
    if (m_cur.dest == Dest::FontTable) {
        // Control bytes are left out of font names, and a name stops growing at 256 bytes.
        if (b >= 0x20 && m_fontName.size() < 256)
            m_fontName.append(char(b));
        return;
    }
    // Hidden text (\v) is dropped, and so is text in any destination other than the body.
    if (m_cur.dest != Dest::Text || m_cur.chr.hidden)
        return;
    m_pendingHigh = 0; // a lone half of a pair is dropped
    m_bytes.append(char(b));
}

void Parser::appendUnit(char16_t u)
{
    if (ignoring() || m_cur.dest != Dest::Text || m_cur.chr.hidden)
        return;
    // Pending bytes are decoded first, so this unit lands after them in the text.
    flushBytes();
    // A high surrogate waits; a low surrogate right after it completes the pair, and a low
    // surrogate on its own is dropped.
    if (QChar::isHighSurrogate(u)) {
        m_pendingHigh = u;
        return;
    }
    if (QChar::isLowSurrogate(u)) {
        if (m_pendingHigh) {
            m_run.append(QChar(m_pendingHigh));
            m_run.append(QChar(u));
        }
        m_pendingHigh = 0;
        return;
    }
    m_pendingHigh = 0; // a lone half of a pair is dropped
    appendSanitized(m_run, QChar(u));
}

// Words that add text extend the current run. Every other word writes the run out, then acts by
// destination: document words anywhere, table words only inside their table, and formatting words
// only outside the tables.
void Parser::handleWord(const WordInfo& info, bool hasParam, int param)
{
    // A word with no parameter, or a nonzero one, switches a toggle on.
    const bool on = !hasParam || param != 0;
    CharState& chr = m_cur.chr;
    ParaState& para = m_cur.para;
    const Dest dest = m_cur.dest;

    // Words that add text keep the run going; every other one may change
    // the format the run is in, so the run is written out first.
    switch (info.word) {
    case Word::Unicode:
        if (!hasParam)
            return;
        if (param < -32768 || param > 65535)
            appendUnit(QChar::ReplacementCharacter);
        else
            appendUnit(char16_t(param < 0 ? param + 65536 : param));
        m_skipChars = m_cur.uc;
        return;
    case Word::Special:
        appendUnit(info.value);
        return;
    case Word::Tab:
        appendUnit('\t');
        return;
    case Word::Cell:
        appendUnit('\t');
        return;
    case Word::Line:
        appendUnit(QChar::LineSeparator);
        return;
    default:
        break;
    }
    flushRun();

    switch (info.word) {
    case Word::FontTable:
        m_cur.dest = Dest::FontTable;
        m_fontName.clear();
        m_fontIndex = -1;
        m_fontCharset = -1;
        m_fontHint = QFont::AnyStyle;
        return;
    case Word::ColourTable:
        m_cur.dest = Dest::ColourTable;
        m_rgbSeen = false;
        m_rgb[0] = m_rgb[1] = m_rgb[2] = 0;
        return;
    case Word::SkipDest:
        m_cur.dest = Dest::Skip;
        return;
    case Word::Ansi:
        m_docCodePage = 1252;
        return;
    case Word::Mac:
        m_docCodePage = 10000;
        return;
    case Word::Pc:
        m_docCodePage = 437;
        return;
    case Word::Pca:
        m_docCodePage = 850;
        return;
    case Word::AnsiCpg:
        // Any positive code page is accepted; decode() falls back to Windows-1252 when no decoder
        // is found for it.
        if (hasParam && param > 0)
            m_docCodePage = param;
        return;
    case Word::DefaultFont:
        m_defaultFont = param;
        return;
    case Word::DefaultTab:
        if (hasParam && param > 0)
            m_defaultTab = std::min(param, kMaxTwips);
        return;
    case Word::UnicodeSkip:
        m_cur.uc = std::clamp(hasParam ? param : 1, 0, 255);
        return;
    case Word::Binary:
    case Word::Unicode:
    case Word::Special:
    case Word::Tab:
    case Word::Cell:
    case Word::Line:
        return;
    default:
        break;
    }

    // Inside the font table only font words count; any other formatting there is ignored.
    if (dest == Dest::FontTable) {
        switch (info.word) {
        case Word::Font:
            // A new \f before a ';' commits the previous entry, if it had a name.
            if (!m_fontName.isEmpty())
                commitFont();
            m_fontIndex = param;
            break;
        case Word::FontCharset:
            m_fontCharset = param;
            break;
        case Word::FontFamily:
            m_fontHint = QFont::StyleHint(info.value);
            break;
        default:
            break;
        }
        return;
    }
    if (dest == Dest::ColourTable) {
        // Colour parts are clamped to 0 to 255, e.g. \red300 gives 255.
        const int c = std::clamp(param, 0, 255);
        switch (info.word) {
        case Word::Red:
            m_rgb[0] = c;
            m_rgbSeen = true;
            break;
        case Word::Green:
            m_rgb[1] = c;
            m_rgbSeen = true;
            break;
        case Word::Blue:
            m_rgb[2] = c;
            m_rgbSeen = true;
            break;
        default:
            break;
        }
        return;
    }

    switch (info.word) {
    case Word::Par:
        endParagraph();
        break;
    case Word::Plain:
        // \plain returns every character setting to its default: 12 pt, the default font, no
        // colours.
        chr = CharState();
        break;
    case Word::Bold:
        chr.bold = on;
        break;
    case Word::Italic:
        chr.italic = on;
        break;
    case Word::Underline:
        chr.underline = on;
        break;
    case Word::UnderlineNone:
        chr.underline = false;
        break;
    case Word::Strike:
        chr.strike = on;
        break;
    case Word::Hidden:
        chr.hidden = on;
        break;
    case Word::FontSize:
        // \fs without a positive number goes back to 24 half-points; the cap of 3276 keeps sizes
        // at most 1638 pt.
        chr.halfPoints = hasParam && param > 0 ? std::min(param, 3276) : 24;
        break;
    case Word::Font:
        chr.font = param;
        break;
    case Word::Foreground:
        chr.foreground = param;
        break;
    case Word::Background:
        chr.background = param;
        break;
    case Word::Super:
        chr.script = 1;
        break;
    case Word::Sub:
        chr.script = -1;
        break;
    case Word::NoSuperSub:
        chr.script = 0;
        break;
    case Word::Up:
        chr.script = on ? 1 : 0;
        break;
    case Word::Down:
        chr.script = on ? -1 : 0;
        break;
    case Word::Pard:
        // \pard drops the alignment, indents, spacing and tab stops set so far.
        para = ParaState();
        break;
    case Word::AlignLeft:
        para.align = Qt::AlignLeft;
        break;
    case Word::AlignCentre:
        para.align = Qt::AlignHCenter;
        break;
    case Word::AlignRight:
        para.align = Qt::AlignRight;
        break;
    case Word::AlignJustify:
        para.align = Qt::AlignJustify;
        break;
    case Word::LeftIndent:
        para.left = std::clamp(param, 0, kMaxTwips);
        break;
    case Word::RightIndent:
        para.right = std::clamp(param, 0, kMaxTwips);
        break;
    case Word::FirstIndent:
        para.first = std::clamp(param, -kMaxTwips, kMaxTwips);
        break;
    case Word::SpaceBefore:
        para.before = std::clamp(param, 0, kMaxTwips);
        break;
    case Word::SpaceAfter:
        para.after = std::clamp(param, 0, kMaxTwips);
        break;
    case Word::LineSpacing:
        para.lineSpacing = std::clamp(param, -kMaxTwips, kMaxTwips);
        break;
    case Word::LineMultiple:
        para.lineMultiple = on;
        break;
    case Word::TabRight:
        para.nextTab = QTextOption::RightTab;
        break;
    case Word::TabCentre:
        para.nextTab = QTextOption::CenterTab;
        break;
    case Word::TabDecimal:
        para.nextTab = QTextOption::DelimiterTab;
        break;
    case Word::TabStop:
        if (para.tabs.size() < kMaxTabStops) {
            QTextOption::Tab tab(std::clamp(param, 0, kMaxTwips), para.nextTab); // in twips until used
            // Decimal stops line up on a '.'.
            if (para.nextTab == QTextOption::DelimiterTab)
                tab.delimiter = QLatin1Char('.');
            para.tabs.append(tab);
        }
        // Each stop's kind applies to that stop only.
        para.nextTab = QTextOption::LeftTab;
        break;
    default:
        break;
    }
}

// A negative index means the font chosen by \deff; null when the table has no such entry.
const FontEntry* Parser::font(int index) const
{
    const auto it = m_fonts.constFind(index < 0 ? m_defaultFont : index);
    return it == m_fonts.constEnd() ? nullptr : &*it;
}

int Parser::codePageNow() const
{
    // The current font's charset decides; without one, the document's code page does.
    const FontEntry* f = font(m_cur.chr.font);
    return f && f->codePage != 0 ? f->codePage : m_docCodePage;
}

QString Parser::decode(const QByteArray& bytes, int codePage)
{
    // Symbol fonts are mapped byte by byte through symbolChar().
    if (codePage == kSymbolCodePage) {
        QString s;
        for (char c : bytes)
            s.append(QChar(symbolChar(uchar(c))));
        return s;
    }
    // Windows-1252 uses the built-in table and needs no decoder.
    if (codePage == 1252)
        return fromCp1252(bytes);
    auto it = m_decoders.find(codePage);
    if (it == m_decoders.end()) {
        std::unique_ptr<QStringDecoder> decoder;
        for (const QByteArray& name : decoderNames(codePage)) {
            auto candidate = std::make_unique<QStringDecoder>(name.constData());
            if (candidate->isValid()) {
                decoder = std::move(candidate);
                break;
            }
        }
        it = m_decoders.emplace(codePage, std::move(decoder)).first;
    }
    if (!it->second)
        return fromCp1252(bytes); // no converter for it here: the likeliest guess
    // Reset so a multi-byte sequence cut short at the end of one run does not carry into the next.
    it->second->resetState();
    return it->second->decode(bytes);
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    // Bytes are decoded in the code page in force now, which is why the run is written out before
    // any font change.
    const QString text = decode(m_bytes, codePageNow());
    m_bytes.clear();
    for (QChar ch : text)
        appendSanitized(m_run, ch);
}

void Parser::flushRun()
{
    flushBytes();
    // A high surrogate still unpaired when the format changes is dropped.
    m_pendingHigh = 0;
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, charFormat());
    m_run.clear();
}

void Parser::endParagraph()
{
    flushRun();
    // A paragraph mark inside hidden text adds no paragraph.
    if (m_cur.chr.hidden)
        return;
    // The formats go on the block ending here, then a new block begins.
    m_cursor.setBlockFormat(blockFormat());
    m_cursor.setBlockCharFormat(charFormat());
    m_cursor.insertBlock();
}

void Parser::commitFont()
{
    // Entries with no \f index are dropped, and a repeated index replaces the earlier entry.
    if (m_fontIndex >= 0 && m_fonts.size() < kMaxTableEntries) {
        FontEntry entry;
        entry.codePage = m_fontCharset >= 0 ? codePageForCharset(m_fontCharset) : 0;
        // The name is decoded in the font's own code page, or in the document's when the charset
        // is unknown or is the symbol one.
        const int namePage = entry.codePage > 0 ? entry.codePage : m_docCodePage;
        entry.name = decode(m_fontName, namePage).trimmed();
        entry.hint = m_fontHint;
        m_fonts.insert(m_fontIndex, entry);
    }
    m_fontName.clear();
    m_fontIndex = -1;
    m_fontCharset = -1;
    m_fontHint = QFont::AnyStyle;
}

void Parser::commitColour()
{
    if (m_colours.size() < kMaxTableEntries)
        m_colours.append(m_rgbSeen ? QColor(m_rgb[0], m_rgb[1], m_rgb[2]) : QColor());
    m_rgbSeen = false;
    m_rgb[0] = m_rgb[1] = m_rgb[2] = 0;
}

QTextCharFormat Parser::charFormat() const
{
    const CharState& s = m_cur.chr;
    QTextCharFormat f;
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontStrikeOut(s.strike);
    // Half-points to points: 24 becomes 12.
    f.setFontPointSize(s.halfPoints / 2.0);
    if (s.script != 0)
        f.setVerticalAlignment(s.script > 0 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
    if (const FontEntry* font = this->font(s.font)) {
        // Symbol fonts were turned into Unicode characters as they were read.
        if (font->codePage != kSymbolCodePage && !font->name.isEmpty())
            f.setFontFamilies(QStringList{font->name});
        f.setFontStyleHint(font->hint);
    }
    // Index 0, indexes beyond the table and automatic entries all leave the colour unset.
    if (s.foreground > 0 && s.foreground < m_colours.size() && m_colours.at(s.foreground).isValid())
        f.setForeground(m_colours.at(s.foreground));
    if (s.background > 0 && s.background < m_colours.size() && m_colours.at(s.background).isValid())
        f.setBackground(m_colours.at(s.background));
    return f;
}

QTextBlockFormat Parser::blockFormat() const
{
    const ParaState& p = m_cur.para;
    QTextBlockFormat f;
    f.setAlignment(p.align);
    f.setLeftMargin(twipsToPixels(p.left));
    f.setRightMargin(twipsToPixels(p.right));
    // A hanging indent never reaches left of the page.
    f.setTextIndent(twipsToPixels(std::max(p.first, -p.left)));
    f.setTopMargin(twipsToPixels(p.before));
    f.setBottomMargin(twipsToPixels(p.after));
    if (p.lineSpacing != 0) {
        if (p.lineMultiple)
            f.setLineHeight(std::clamp(std::abs(p.lineSpacing) * 100 / 240, 50, 500),
                            QTextBlockFormat::ProportionalHeight);
        else if (p.lineSpacing > 0)
            f.setLineHeight(twipsToPixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(twipsToPixels(-p.lineSpacing), QTextBlockFormat::FixedHeight);
    }
    // RTF measures tab stops from the page's left edge, Qt from where the
    // paragraph's first line starts.
    const int firstLineStart = p.left + std::max(p.first, -p.left);
    // Example: \li720\fi-360 starts the first line at 360 twips; a stop at \tx1440 becomes 1080
    // twips, 72 pixels, from there, and the added hanging stop sits 360 twips, 24 pixels, in.
    QList<QTextOption::Tab> tabs;
    // A hanging indent has a tab stop of its own at the left indent, where
    // the text after a list's bullet and tab lines up with the wrapped lines.
    if (p.first < 0 && p.left > 0
        && std::none_of(p.tabs.cbegin(), p.tabs.cend(), [&](const QTextOption::Tab& t) {
               return t.position > firstLineStart && t.position <= p.left;
           }))
        tabs.append(QTextOption::Tab(twipsToPixels(p.left - firstLineStart), QTextOption::LeftTab));
    for (QTextOption::Tab tab : p.tabs) {
        // Stops at or before the first line's start cannot be reached and are dropped.
        if (tab.position <= firstLineStart)
            continue;
        tab.position = twipsToPixels(int(tab.position) - firstLineStart);
        tabs.append(tab);
    }
    std::sort(tabs.begin(), tabs.end(),
              [](const QTextOption::Tab& a, const QTextOption::Tab& b) { return a.position < b.position; });
    if (!tabs.isEmpty())
        f.setTabPositions(tabs);
    return f;
}

// Skips a UTF-8 byte order mark and leading white space; *start is where "{\rtf" should begin, and
// it is set even when the check fails.
bool looksLikeRtf(const QByteArray& data, qsizetype* start)
{
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    *start = i;
    return data.mid(i, 5) == "{\\rtf";
}

// UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252; a leading byte order mark goes,
// and CRLF, lone CR and LF each become one line break.
QString plainText(const QByteArray& data)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(data);
    if (utf8.hasError())
        decoded = fromCp1252(data);
    if (decoded.startsWith(QChar::ByteOrderMark))
        decoded.remove(0, 1);
    decoded.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QString text;
    text.reserve(decoded.size());
    for (QChar ch : decoded) {
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            text.append(QLatin1Char('\n'));
        else
            appendSanitized(text, ch);
    }
    return text;
}

} // namespace

Result read(const QByteArray& data, QTextDocument* document)
{
    if (!document)
        return {};
    // Undo is off while the document is filled, so the load leaves no undo history; the earlier
    // setting is restored afterwards.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    Result result;
    qsizetype start = 0;
    if (looksLikeRtf(data, &start)) {
        // The parser keeps pointers into the bytes, which outlive it here.
        const QByteArray rtf = QByteArray::fromRawData(data.constData() + start, data.size() - start);
        result = Parser(rtf, document).run();
    } else {
        document->setPlainText(plainText(data));
        // Plain text gives false as the first value and true as the second.
        result = {false, true};
    }
    document->setUndoRedoEnabled(undo);
    return result;
}

} // namespace RtfReader
