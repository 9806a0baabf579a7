/*
 * Exercises RtfReader::read, which fills a QTextDocument from a byte array and returns a Result.
 * Its rtf flag tells whether the bytes were taken as RTF, and its complete flag is false for
 * cut-off input and for nesting beyond MaxDepth. Helpers turn the document back into block text,
 * into the character format at a word, or into the block format around a word, and each test
 * compares these with expected values. Data tables cover text decoding, character formats and
 * damaged input. Further tests check paragraph geometry, tab layout, nesting depth, every
 * truncation, random damage, the built help file, and that a second read replaces the first.
 */
#include "RtfReader.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// The blocks' text joined by "\n"; line breaks inside a block stay U+2028.
QString textOf(const QTextDocument& doc)
{
    // Walks from begin() until the invalid block past the end, so every block is visited once.
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    // The paragraph mark that ends most files leaves one empty block.
    while (blocks.size() > 1 && blocks.last().isEmpty())
        blocks.removeLast();
    // Joined with a plain newline, so expected strings can use "\n" for a paragraph and U+2028 for
    // a line break.
    return blocks.join(QLatin1Char('\n'));
}

// The character format of the first character of the first occurrence of word.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& word)
{
    // A null cursor means the word is absent. The default format returned then is invalid, which
    // tables() reports as "word not found".
    const QTextCursor found = doc.find(word);
    if (found.isNull())
        return {};
    // QTextCursor takes a mutable document pointer; nothing is changed through it here.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // A cursor reports the format of the character before it, so one past the match start gives
    // the word's first character.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

QTextBlockFormat blockOf(const QTextDocument& doc, const QString& word)
{
    const QTextCursor found = doc.find(word);
    // The block format of the paragraph holding the first match, or a default block format when
    // the word is absent.
    return found.isNull() ? QTextBlockFormat() : found.block().blockFormat();
}

// A document as a word processor writes it, with a bit of everything.
QByteArray sampleDocument()
{
    return QByteArrayLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Tahoma;}"
        "{\\f1\\fnil\\fcharset2 Symbol;}{\\f2\\froman\\fcharset204{\\*\\panose 02020603050405020304}Times New Roman "
        "CYR{\\*\\falt Times};}}\r\n"
        "{\\colortbl ;\\red0\\green0\\blue128;\\red255\\green0\\blue0;}\r\n"
        "{\\stylesheet{\\s0 Normal;}{\\s1 heading 1;}}{\\info{\\title The title}{\\author Someone}}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\qc\\sa200\\sl276\\slmult1\\cf1\\b\\f0\\fs28 Heading\\par\r\n"
        "\\pard\\sa120\\cf0\\b0\\fs20 Plain, {\\b bold}, {\\i italic}, {\\ul under}\\ulnone , caf\\'e9 \\u8364? "
        "{\\f2 \\'cf\\'f0\\'e8}\\line next\\tab tabbed\\par\r\n"
        "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li720 Item one\\par\r\n"
        "{\\pict\\wmetafile8\\picw100\\pich100 0102030405060708090a0b0c0d0e0f}\r\n"
        "\\pard{\\field{\\*\\fldinst HYPERLINK \"https://x.example\"}{\\fldrslt{\\cf2\\ul link}}}\\par\r\n"
        "}\r\n");
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
    void formats();
    void paragraphs();
    void listTextLinesUp();
    void defaultTabStops();
    void tables_data();
    void tables();
    void damaged_data();
    void damaged();
    void deepNestingIsBounded();
    void everyTruncationReadsWithoutHarm();
    void randomDamageReadsWithoutHarm();
    void helpFileReadsWhole();
    void replacesEarlierContent();
};

// Each row gives the bytes, the block text textOf must return, and whether the reader should take
// the bytes as RTF.
void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("isRtf");

    QTest::newRow("plain") << QByteArray("{\\rtf1 Hello}") << QStringLiteral("Hello") << true;
    QTest::newRow("paragraphs") << QByteArray("{\\rtf1 One\\par Two}") << QStringLiteral("One\nTwo") << true;
    QTest::newRow("line break") << QByteArray("{\\rtf1 One\\line Two}") << QStringLiteral("One\u2028Two") << true;
    QTest::newRow("tab") << QByteArray("{\\rtf1 A\\tab B}") << QStringLiteral("A\tB") << true;
    QTest::newRow("literal tab") << QByteArray("{\\rtf1 A\tB}") << QStringLiteral("A\tB") << true;
    QTest::newRow("escaped braces and backslash")
        << QByteArray("{\\rtf1 \\{x\\} \\\\}") << QStringLiteral("{x} \\") << true;
    // One space after a control word is its delimiter and vanishes; a second space is text.
    QTest::newRow("delimiter space is eaten, the next is kept")
        << QByteArray("{\\rtf1 \\b bold\\b0  plain}") << QStringLiteral("bold plain") << true;
    // The parameter 20 ends at the first non-digit, so x begins the text.
    QTest::newRow("digit ends a parameter")
        << QByteArray("{\\rtf1 \\fs20x}") << QStringLiteral("x") << true;
    // A minus with no digits after it is not a parameter sign and stays in the text.
    QTest::newRow("minus without digits is text")
        << QByteArray("{\\rtf1 \\b-x}") << QStringLiteral("-x") << true;
    QTest::newRow("line ends in the file are not text")
        << QByteArray("{\\rtf1 A\r\nB\rC\nD}") << QStringLiteral("ABCD") << true;
    // A backslash before a line end acts as a paragraph mark, for LF and CRLF alike.
    QTest::newRow("backslash and line end is a paragraph")
        << QByteArray("{\\rtf1 A\\\nB\\\r\nC}") << QStringLiteral("A\nB\nC") << true;
    QTest::newRow("hex in 1252") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80\\'93}")
                                 << QStringLiteral("café €“") << true;
    QTest::newRow("hex in upper case") << QByteArray("{\\rtf1 \\'E9\\'C0}") << QStringLiteral("éÀ") << true;
    QTest::newRow("raw 8-bit bytes in the code page")
        << QByteArray("{\\rtf1\\ansi caf\xe9}") << QStringLiteral("café") << true;
    QTest::newRow("hex in 1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}")
                                 << QStringLiteral("При") << true;
    QTest::newRow("hex in 1250") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'9e\\'e8}") << QStringLiteral("žč")
                                 << true;
    // Code page 932 pairs bytes, so each two hex escapes make one character.
    QTest::newRow("double-byte code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2}") << QStringLiteral("あい") << true;
    // The same byte reads as Cyrillic under \f1, whose charset is 204, and as 1252 under \f0,
    // which has no charset.
    QTest::newRow("font character set chooses the code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial CYR;}}"
                      "\\f1 \\'cf\\f0 \\'cf}")
        << QStringLiteral("ПÏ") << true;
    QTest::newRow("mac code page") << QByteArray("{\\rtf1\\mac \\'8e}") << QStringLiteral("é") << true;
    QTest::newRow("unknown code page reads as 1252")
        << QByteArray("{\\rtf1\\ansi\\ansicpg99999 \\'e9}") << QStringLiteral("é") << true;
    QTest::newRow("symbol font bullet") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
                                                      "{\\pntext\\f1\\'b7\\tab}Item}")
                                        << QStringLiteral("•\tItem") << true;
    QTest::newRow("unicode with fallback skipped") << QByteArray("{\\rtf1 \\u8364?x}") << QStringLiteral("€x")
                                                   << true;
    QTest::newRow("negative unicode") << QByteArray("{\\rtf1 \\u-4064?}") << QString(QChar(0xF020)) << true;
    QTest::newRow("uc2 skips two escapes") << QByteArray("{\\rtf1\\uc2 \\u8364\\'80\\'80x}") << QStringLiteral("€x")
                                           << true;
    QTest::newRow("uc0 skips nothing") << QByteArray("{\\rtf1\\uc0 \\u8364 x}") << QStringLiteral("€x") << true;
    QTest::newRow("uc is kept per group") << QByteArray("{\\rtf1 {\\uc2 \\u8364??}\\u8364?x}")
                                          << QStringLiteral("€€x") << true;
    QTest::newRow("fallback ends at a brace") << QByteArray("{\\rtf1\\uc3 \\u8364 a{b}}") << QStringLiteral("€b")
                                              << true;
    // A control word counts as one fallback unit, so \bullet is skipped instead of the x.
    QTest::newRow("fallback may be a control word") << QByteArray("{\\rtf1 \\u8364\\bullet x}")
                                                    << QStringLiteral("€x") << true;
    // -10179 and -8704 give U+D83D and U+DE00, a high and a low surrogate that join into one
    // character.
    QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QStringLiteral("😀") << true;
    // A surrogate without its partner right next to it is dropped, while the letters around it
    // stay.
    QTest::newRow("lone surrogate dropped") << QByteArray("{\\rtf1 a\\u-10179?b\\u-8704?c}") << QStringLiteral("abc")
                                            << true;
    // -560, -559 and -4 give U+FDD0, U+FDD1 and U+FFFC, and each is replaced by U+FFFD.
    QTest::newRow("document markers are not let in")
        << QByteArray("{\\rtf1 \\u-560?\\u-559?\\u-4?}") << QStringLiteral("\uFFFD\uFFFD\uFFFD") << true;
    QTest::newRow("control characters dropped") << QByteArray("{\\rtf1 a\\'01\\'00\\u7?b}") << QStringLiteral("ab")
                                                << true;
    QTest::newRow("special characters")
        << QByteArray("{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~\\_}")
        << QStringLiteral("—–•‘’“”\u00A0\u2011") << true;
    // The picture's hex data must not show as text.
    QTest::newRow("picture skipped") << QByteArray("{\\rtf1 A{\\pict\\wmetafile8 0102ff}B}") << QStringLiteral("AB")
                                     << true;
    QTest::newRow("star group skipped whole")
        << QByteArray("{\\rtf1 A{\\*\\unknown stuff {nested \\par more}}B}") << QStringLiteral("AB") << true;
    // Style names, title and author stay out of the text.
    QTest::newRow("style sheet and info skipped")
        << QByteArray("{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author X}}Body}")
        << QStringLiteral("Body") << true;
    QTest::newRow("headers and footnotes skipped")
        << QByteArray("{\\rtf1{\\header Head}A{\\footnote note}B{\\footer Foot}}") << QStringLiteral("AB") << true;
    QTest::newRow("field shows its result")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}") << QStringLiteral("link")
        << true;
    // \bin4 takes the next four bytes raw, so the braces among them do not change the group depth.
    // B still belongs to the picture group and is skipped, and C follows its closing brace.
    QTest::newRow("binary data skipped, braces and all")
        << QByteArray("{\\rtf1 A{\\pict\\bin4 }}{}B}C}") << QStringLiteral("AC") << true;
    // \v hides text until \v0 or until its group ends.
    QTest::newRow("hidden text") << QByteArray("{\\rtf1 A{\\v secret}B\\v hid\\v0 C}") << QStringLiteral("ABC")
                                 << true;
    QTest::newRow("unknown words ignored") << QByteArray("{\\rtf1\\nouicompat\\viewkind4 \\madeup12 X}")
                                           << QStringLiteral("X") << true;
    QTest::newRow("page and section are paragraphs") << QByteArray("{\\rtf1 A\\page B\\sect C}")
                                                     << QStringLiteral("A\nB\nC") << true;
    // Once the outer group closes, the bytes after it are ignored.
    QTest::newRow("text after the document is ignored") << QByteArray("{\\rtf1 X}junk{more}")
                                                        << QStringLiteral("X") << true;
    // A UTF-8 byte order mark and blanks before the opening brace do not stop the input from being
    // taken as RTF.
    QTest::newRow("byte order mark and blanks before the header")
        << QByteArray("\xEF\xBB\xBF \r\n{\\rtf1 X}") << QStringLiteral("X") << true;
    // Font entries written without their own groups still end at the semicolon, and no font name
    // shows.
    QTest::newRow("font names are not text")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}\\f1\\froman Times;}{\\colortbl;\\red1\\green2\\blue3;}X}")
        << QStringLiteral("X") << true;

    // Input without the RTF header is read as plain text, and a CR, an LF or a CRLF each end a
    // block.
    QTest::newRow("not RTF: plain text") << QByteArray("Just text\r\nline two\rthree")
                                         << QStringLiteral("Just text\nline two\nthree") << false;
    QTest::newRow("not RTF: UTF-8") << QByteArray("caf\xc3\xa9") << QStringLiteral("café") << false;
    // Bytes that are not valid UTF-8 are decoded as code page 1252.
    QTest::newRow("not RTF: 1252") << QByteArray("caf\xe9 \x80") << QStringLiteral("café €") << false;
    QTest::newRow("not RTF: empty") << QByteArray() << QString() << false;
    // The header is matched case-sensitively, so this input is kept unchanged as plain text.
    QTest::newRow("not RTF: header in the wrong case") << QByteArray("{\\RTF1 X}") << QStringLiteral("{\\RTF1 X}")
                                                       << false;
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QFETCH(bool, isRtf);
    QTextDocument doc;
    const RtfReader::Result result = RtfReader::read(rtf, &doc);
    QCOMPARE(textOf(doc), expected);
    QCOMPARE(result.rtf, isRtf);
}

// Checks the character formats the sample produces, then that nothing from skipped groups reaches
// the text.
void TestRtfReader::formats()
{
    QTextDocument doc;
    const RtfReader::Result result = RtfReader::read(sampleDocument(), &doc);
    QVERIFY(result.rtf);
    QVERIFY(result.complete);

    const QTextCharFormat heading = formatOf(doc, QStringLiteral("Heading"));
    QCOMPARE(heading.fontWeight(), int(QFont::Bold));
    // \fs counts half-points, so fs28 gives 14.
    QCOMPARE(heading.fontPointSize(), 14.0);
    QCOMPARE(heading.fontFamilies().toStringList(), QStringList{QStringLiteral("Tahoma")});
    // cf1 picks the navy entry, because index 0 is the empty first entry of the colour table.
    QCOMPARE(heading.foreground().color(), QColor(0, 0, 128));

    const QTextCharFormat plain = formatOf(doc, QStringLiteral("Plain"));
    QCOMPARE(plain.fontWeight(), int(QFont::Normal));
    QCOMPARE(plain.fontPointSize(), 10.0);
    // cf0 leaves the foreground unset instead of storing a colour, so the text keeps the default
    // colour.
    QVERIFY(!plain.hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(!plain.fontItalic());
    QVERIFY(!plain.fontUnderline());

    QCOMPARE(formatOf(doc, QStringLiteral("bold")).fontWeight(), int(QFont::Bold));
    QVERIFY(formatOf(doc, QStringLiteral("italic")).fontItalic());
    QVERIFY(formatOf(doc, QStringLiteral("under")).fontUnderline());
    QVERIFY(!formatOf(doc, QStringLiteral(", café")).fontUnderline());
    QCOMPARE(formatOf(doc, QStringLiteral("При")).fontFamilies().toStringList(),
             QStringList{QStringLiteral("Times New Roman CYR")});
    const QTextCharFormat link = formatOf(doc, QStringLiteral("link"));
    // The link shows the colour and underline of its field result.
    QCOMPARE(link.foreground().color(), QColor(255, 0, 0));
    QVERIFY(link.fontUnderline());
    // Nothing of the skipped destinations shows.
    const QString all = textOf(doc);
    for (const char* hidden : {"Normal", "The title", "Someone", "Riched", "HYPERLINK", "0102", "panose", "Times;"})
        QVERIFY2(!all.contains(QLatin1String(hidden)), hidden);
    // The escapes under \f2 decode with charset 204 while the rest of the line uses 1252.
    QVERIFY(all.contains(QStringLiteral("café € При\u2028next\ttabbed")));
    QVERIFY(all.contains(QStringLiteral("•\tItem one")));
}

void TestRtfReader::paragraphs()
{
    QTextDocument doc;
    RtfReader::read(sampleDocument(), &doc);
    const QTextBlockFormat heading = blockOf(doc, QStringLiteral("Heading"));
    QCOMPARE(heading.alignment(), Qt::Alignment(Qt::AlignHCenter));
    // Twips are divided by 15: sa200 gives a bottom margin of about 13.3. sl276 with slmult1 is
    // 276/240 of single spacing, stored as 115 percent.
    QCOMPARE(heading.bottomMargin(), 200 / 15.0);
    QCOMPARE(heading.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    QCOMPARE(heading.lineHeight(), 115.0);

    // \pard took back the centring and the line spacing.
    const QTextBlockFormat body = blockOf(doc, QStringLiteral("Plain"));
    QCOMPARE(body.alignment(), Qt::Alignment(Qt::AlignLeft));
    QCOMPARE(body.lineHeightType(), int(QTextBlockFormat::SingleHeight));
    // sa120 gives 8.
    QCOMPARE(body.bottomMargin(), 120 / 15.0);

    // The list item keeps the paragraph settings of the group-less text.
    const QTextBlockFormat item = blockOf(doc, QStringLiteral("Item one"));
    // li720 and fi-360 give 48 and -24.
    QCOMPARE(item.leftMargin(), 720 / 15.0);
    QCOMPARE(item.textIndent(), -360 / 15.0);

    QTextDocument tabs;
    // Each \tx sets a stop. A \tqr before a \tx makes that stop right-aligned, and tx720 gives
    // position 48.
    RtfReader::read("{\\rtf1\\pard\\tx720\\tqr\\tx2880 a\\tab b\\tab c\\par\\pard\\li-500\\fi-900 d}", &tabs);
    const QList<QTextOption::Tab> stops = blockOf(tabs, QStringLiteral("a")).tabPositions();
    QCOMPARE(stops.size(), 2);
    QCOMPARE(stops.at(0).position, 48.0);
    QCOMPARE(stops.at(0).type, QTextOption::LeftTab);
    QCOMPARE(stops.at(1).type, QTextOption::RightTab);
    // Indents never reach left of the page.
    const QTextBlockFormat d = blockOf(tabs, QStringLiteral("d"));
    // Both negative values end at 0 here, so no line starts left of the page.
    QCOMPARE(d.leftMargin(), 0.0);
    QCOMPARE(d.textIndent(), 0.0);
}

void TestRtfReader::listTextLinesUp()
{
    // A bullet, a tab and text long enough to wrap: the text after the tab
    // starts where the wrapped lines do, at the left indent.
    QTextDocument doc;
    // A zero margin and a fixed width make the x positions exact, and the width forces the text to
    // wrap.
    doc.setDocumentMargin(0);
    doc.setTextWidth(200);
    RtfReader::read("{\\rtf1{\\pntext *\\tab}\\fi-360\\li720 " + QByteArray("word ").repeated(30) + "\\par}", &doc);
    doc.size(); // lays the document out
    const QTextBlock block = doc.begin();
    QTextLayout* layout = block.layout();
    QVERIFY(layout->lineCount() > 1);
    const qreal blockLeft = doc.documentLayout()->blockBoundingRect(block).left();
    // cursorToX(2) is the x just after the bullet and the tab, which are characters 0 and 1.
    const qreal afterTab = layout->lineAt(0).cursorToX(2) + blockLeft;
    const qreal wrapped = layout->lineAt(1).x() + blockLeft;
    QCOMPARE(wrapped, 48.0);
    QCOMPARE(afterTab, wrapped);
    // The first line starts at li plus fi, 720 minus 360 twips, which is 24.
    QCOMPARE(layout->lineAt(0).x() + blockLeft, 24.0);

    // Tab stops count from the page's edge, not from the indent.
    RtfReader::read("{\\rtf1\\li720\\tx1440 a\\tab b\\par}", &doc);
    doc.size();
    // tx1440 is 96 from the page edge. With li720 the text starts at 48, and the tab still lands
    // at 96, not at 48 plus 96.
    QCOMPARE(doc.begin().layout()->lineAt(0).cursorToX(2), 96.0);
}

void TestRtfReader::defaultTabStops()
{
    QTextDocument doc;
    RtfReader::read("{\\rtf1 a}", &doc);
    // Without \deftab the stop distance is 48, the same as 720 twips. The second read into the
    // same document with \deftab360 gives 24, so the setting is not kept from the earlier read.
    QCOMPARE(doc.defaultTextOption().tabStopDistance(), 48.0);
    RtfReader::read("{\\rtf1\\deftab360 a}", &doc);
    QCOMPARE(doc.defaultTextOption().tabStopDistance(), 24.0);
}

// Each row names a word and one QTextFormat property of its first character. An invalid expected
// QVariant means the property must be absent.
void TestRtfReader::tables_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("property");
    QTest::addColumn<QVariant>("expected");

    // \plain takes back bold, italic, underline and size, so B gets the default size.
    QTest::newRow("plain resets") << QByteArray("{\\rtf1\\b\\i\\ul\\fs40 A\\plain B}") << QStringLiteral("B")
                                  << int(QTextFormat::FontPointSize) << QVariant(12.0);
    QTest::newRow("default size is 12") << QByteArray("{\\rtf1 A}") << QStringLiteral("A")
                                        << int(QTextFormat::FontPointSize) << QVariant(12.0);
    // \fs with no parameter gives the default size, not the 40 set before it.
    QTest::newRow("fs without value is 12") << QByteArray("{\\rtf1\\fs40\\fs A}") << QStringLiteral("A")
                                            << int(QTextFormat::FontPointSize) << QVariant(12.0);
    // An \fs far beyond int ends at 1638 points.
    QTest::newRow("huge size is bounded") << QByteArray("{\\rtf1\\fs99999999999 A}") << QStringLiteral("A")
                                          << int(QTextFormat::FontPointSize) << QVariant(1638.0);
    QTest::newRow("b0 ends bold") << QByteArray("{\\rtf1\\b\\b0 A}") << QStringLiteral("A")
                                  << int(QTextFormat::FontWeight) << QVariant(int(QFont::Normal));
    QTest::newRow("group ends bold") << QByteArray("{\\rtf1{\\b x}A}") << QStringLiteral("A")
                                     << int(QTextFormat::FontWeight) << QVariant(int(QFont::Normal));
    QTest::newRow("strike") << QByteArray("{\\rtf1\\strike A}") << QStringLiteral("A")
                            << int(QTextFormat::FontStrikeOut) << QVariant(true);
    QTest::newRow("superscript") << QByteArray("{\\rtf1 x{\\super A}}") << QStringLiteral("A")
                                 << int(QTextFormat::TextVerticalAlignment)
                                 << QVariant(int(QTextCharFormat::AlignSuperScript));
    QTest::newRow("dashed underline") << QByteArray("{\\rtf1\\uldash A}") << QStringLiteral("A")
                                      << int(QTextFormat::TextUnderlineStyle)
                                      << QVariant(int(QTextCharFormat::SingleUnderline));
    // cf7 points beyond the table, so no foreground is set.
    QTest::newRow("colour out of the table is automatic")
        << QByteArray("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf7 A}") << QStringLiteral("A")
        << int(QTextFormat::ForegroundBrush) << QVariant();
    // Each component is clamped to 0..255: 999 gives 255 and -5 gives 0.
    QTest::newRow("colour components are bounded")
        << QByteArray("{\\rtf1{\\colortbl;\\red999\\green-5\\blue7;}\\cf1 A}") << QStringLiteral("A")
        << int(QTextFormat::ForegroundBrush) << QVariant(QBrush(QColor(255, 0, 7)));
    QTest::newRow("highlight") << QByteArray("{\\rtf1{\\colortbl;\\red255\\green255\\blue0;}\\highlight1 A}")
                               << QStringLiteral("A") << int(QTextFormat::BackgroundBrush)
                               << QVariant(QBrush(QColor(255, 255, 0)));
    // \f9 is not in the table, so no family is set.
    QTest::newRow("unknown font has no family") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f9 A}")
                                                << QStringLiteral("A") << int(QTextFormat::FontFamilies)
                                                << QVariant();
    // \deff1 picks font 1 for text that has no \f of its own.
    QTest::newRow("default font") << QByteArray("{\\rtf1\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Verdana;}}A}")
                                  << QStringLiteral("A") << int(QTextFormat::FontFamilies)
                                  << QVariant(QStringList{QStringLiteral("Verdana")});
    QTest::newRow("font table without groups")
        << QByteArray("{\\rtf1{\\fonttbl\\f0\\fswiss Arial;\\f1\\froman Georgia;}\\f1 A}") << QStringLiteral("A")
        << int(QTextFormat::FontFamilies) << QVariant(QStringList{QStringLiteral("Georgia")});
    QTest::newRow("font entry closed without semicolon")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial}{\\f1 Georgia}}\\f1 A}") << QStringLiteral("A")
        << int(QTextFormat::FontFamilies) << QVariant(QStringList{QStringLiteral("Georgia")});
}

// Compares by the type of the expected value. Families are compared as string lists, brushes by
// colour only, and the other types after converting both sides.
void TestRtfReader::tables()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, word);
    QFETCH(int, property);
    QFETCH(QVariant, expected);
    QTextDocument doc;
    RtfReader::read(rtf, &doc);
    const QTextCharFormat f = formatOf(doc, word);
    QVERIFY2(f.isValid(), "word not found");
    const QVariant actual = f.property(property);
    if (!expected.isValid()) {
        QVERIFY2(!actual.isValid(), qPrintable(actual.toString()));
    } else if (expected.metaType() == QMetaType::fromType<QStringList>()) {
        QCOMPARE(f.fontFamilies().toStringList(), expected.toStringList());
    } else if (expected.metaType() == QMetaType::fromType<QBrush>()) {
        QCOMPARE(actual.value<QBrush>().color(), expected.value<QBrush>().color());
    } else if (expected.metaType() == QMetaType::fromType<bool>()) {
        QCOMPARE(actual.toBool(), expected.toBool());
    } else if (expected.metaType() == QMetaType::fromType<double>()) {
        QCOMPARE(actual.toDouble(), expected.toDouble());
    } else {
        QCOMPARE(actual.toInt(), expected.toInt());
    }
}

// Rows give broken or oversized input, the text expected and whether the result must be complete.
// damaged() also requires every row to be taken as RTF.
void TestRtfReader::damaged_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("complete");

    // Even a header with no version number counts as RTF.
    QTest::newRow("header only") << QByteArray("{\\rtf") << QString() << false;
    QTest::newRow("truncated paragraph") << QByteArray("{\\rtf1 Hello\\par Wor") << QStringLiteral("Hello\nWor")
                                         << false;
    // A control word cut off at the end is dropped without showing as text.
    QTest::newRow("truncated in a control word") << QByteArray("{\\rtf1 Hello\\pa") << QStringLiteral("Hello")
                                                 << false;
    QTest::newRow("truncated after a backslash") << QByteArray("{\\rtf1 Hello\\") << QStringLiteral("Hello")
                                                 << false;
    QTest::newRow("truncated hex") << QByteArray("{\\rtf1 A\\'4") << QStringLiteral("A") << false;
    QTest::newRow("truncated hex quote") << QByteArray("{\\rtf1 A\\'") << QStringLiteral("A") << false;
    // \' with no hex digits after it is dropped, and zz stays as text without making the input
    // incomplete.
    QTest::newRow("bad hex is text") << QByteArray("{\\rtf1 A\\'zzB}") << QStringLiteral("AzzB") << true;
    QTest::newRow("truncated unicode") << QByteArray("{\\rtf1 A\\u") << QStringLiteral("A") << false;
    QTest::newRow("truncated unicode sign") << QByteArray("{\\rtf1 A\\u-") << QStringLiteral("A-") << false;
    // A code point beyond Unicode becomes U+FFFD.
    QTest::newRow("unicode out of range") << QByteArray("{\\rtf1 \\u99999999999?x}") << QStringLiteral("\uFFFDx")
                                          << true;
    QTest::newRow("huge skip count") << QByteArray("{\\rtf1\\uc99999999 \\u8364 abc}") << QStringLiteral("€")
                                     << true;
    // \bin asking for more bytes than remain ends reading, and the result is incomplete.
    QTest::newRow("binary past the end") << QByteArray("{\\rtf1 A\\bin99999 xyz}") << QStringLiteral("A") << false;
    // A negative \bin count takes no bytes, so B is still text.
    QTest::newRow("negative binary") << QByteArray("{\\rtf1 A\\bin-5 B}") << QStringLiteral("AB") << true;
    QTest::newRow("truncated font table") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fswiss Ari") << QString() << false;
    QTest::newRow("truncated colour table") << QByteArray("{\\rtf1{\\colortbl;\\red255\\gre") << QString() << false;
    QTest::newRow("negative font") << QByteArray("{\\rtf1\\f-1 x}") << QStringLiteral("x") << true;
    // Values at the limits of int only have to leave the text intact.
    QTest::newRow("huge indent") << QByteArray("{\\rtf1\\li2147483647\\fi-2147483648\\sb99999999 x}")
                                 << QStringLiteral("x") << true;
    // Text in unclosed groups still shows. The leading space is kept because it follows a brace,
    // not a control word.
    QTest::newRow("open groups never closed") << QByteArray("{\\rtf1{{{{ deep") << QStringLiteral(" deep") << false;
    // Braces and text after the outer group are ignored.
    QTest::newRow("more closing than opening") << QByteArray("{\\rtf1 A}}}}B") << QStringLiteral("A") << true;
    QTest::newRow("star with nothing after") << QByteArray("{\\rtf1 A{\\*}B}") << QStringLiteral("AB") << true;
    QTest::newRow("very long control word")
        << QByteArray("{\\rtf1 A\\" + QByteArray(100000, 'b') + " B}") << QStringLiteral("AB") << true;
    QTest::newRow("very long number")
        << QByteArray("{\\rtf1 A\\fs" + QByteArray(100000, '9') + " B}") << QStringLiteral("AB") << true;
    // The explicit length 11 keeps the NUL byte inside the array, and the reader drops it.
    QTest::newRow("nul bytes") << QByteArray("{\\rtf1 A\0B}", 11) << QStringLiteral("AB") << true;
    // Ten thousand tab stops, or ten thousand font entries, must be read without failing or
    // showing as text.
    QTest::newRow("too many tab stops") << QByteArray("{\\rtf1 " + QByteArray("\\tx100").repeated(10000) + " x}")
                                        << QStringLiteral("x") << true;
    QTest::newRow("too many fonts")
        << QByteArray("{\\rtf1{\\fonttbl" + QByteArray("{\\f1 A;}").repeated(10000) + "}x}") << QStringLiteral("x")
        << true;
}

void TestRtfReader::damaged()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QFETCH(bool, complete);
    QTextDocument doc;
    const RtfReader::Result result = RtfReader::read(rtf, &doc);
    QVERIFY(result.rtf);
    QCOMPARE(textOf(doc), expected);
    QCOMPARE(result.complete, complete);
}

void TestRtfReader::deepNestingIsBounded()
{
    // Far deeper than any stack could follow: read in one pass all the same.
    const int depth = 500000;
    // Groups beyond the depth limit are dropped with their text, so x is lost while a, b and c
    // remain, and the result is incomplete.
    const QByteArray rtf = "{\\rtf1 a{\\b b}" + QByteArray(depth, '{') + "x" + QByteArray(depth, '}') + "c}";
    QTextDocument doc;
    const RtfReader::Result result = RtfReader::read(rtf, &doc);
    QCOMPARE(textOf(doc), QStringLiteral("abc"));
    QVERIFY(!result.complete);

    // Just inside the limit everything is read.
    const int inside = RtfReader::MaxDepth - 1;
    // With MaxDepth - 1 groups inside the outer one, nothing is dropped. The same document is
    // reused, so the earlier content must also be replaced.
    const QByteArray ok = "{\\rtf1 a" + QByteArray(inside, '{') + "x" + QByteArray(inside, '}') + "c}";
    QCOMPARE(RtfReader::read(ok, &doc).complete, true);
    QCOMPARE(textOf(doc), QStringLiteral("axc"));
}

void TestRtfReader::everyTruncationReadsWithoutHarm()
{
    // Reads every prefix of the sample, from empty up to one byte short of the whole.
    const QByteArray full = sampleDocument();
    QTextDocument doc;
    for (int n = 0; n < full.size(); ++n) {
        // Every prefix must be read without a crash.
        const RtfReader::Result result = RtfReader::read(full.left(n), &doc);
        // Only the whole file closes its outer group.
        QVERIFY2(!result.rtf || !result.complete || n >= full.lastIndexOf('}'), qPrintable(QString::number(n)));
    }
    // Cut just before "tabbed", the text read so far must still appear in order.
    RtfReader::read(full.left(full.indexOf("tabbed")), &doc);
    QVERIFY(doc.toPlainText().contains(QStringLiteral("Heading\nPlain, bold, italic, under")));
}

void TestRtfReader::randomDamageReadsWithoutHarm()
{
    // A fixed seed, so a failure can be replayed.
    QRandomGenerator random(20240607);
    const QByteArray sample = sampleDocument();
    // Braces, escapes, digits, a sign, the letters of common control words, separators and a high
    // byte. sizeof minus one leaves out the terminating NUL.
    static const char interesting[] = "{}\\'*0123456789-ubinfcpar;\r\n\xff";
    QTextDocument doc;
    // The seed is fixed, so the same 3000 damaged variants are made on every run.
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = sample;
        const int changes = 1 + random.bounded(8);
        for (int i = 0; i < changes; ++i) {
            const int at = random.bounded(int(damaged.size()));
            // Each change overwrites one byte, removes up to four bytes, or inserts one byte.
            switch (random.bounded(3)) {
            case 0:
                damaged[at] = interesting[random.bounded(int(sizeof interesting) - 1)];
                break;
            case 1:
                damaged.remove(at, 1 + random.bounded(4));
                break;
            default:
                damaged.insert(at, interesting[random.bounded(int(sizeof interesting) - 1)]);
                break;
            }
        }
        RtfReader::read(damaged, &doc);
    }
    // Reaching this line without a crash or hang is the pass condition.
    QVERIFY(true);
}

void TestRtfReader::helpFileReadsWhole()
{
    // The help file is read from the folder named by TKW_BIN_DIR.
    QFile file(qEnvironmentVariable("TKW_BIN_DIR") + QStringLiteral("/TKWHelp.rtf"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QTextDocument doc;
    const RtfReader::Result result = RtfReader::read(file.readAll(), &doc);
    QVERIFY(result.rtf);
    QVERIFY(result.complete);
    const QString text = doc.toPlainText();
    // What the help is for: each tab, the options, the file, the tray, the second start.
    for (const char* topic : {"Clock tab", "Alarms tab", "Stopwatch tab", "Egg Timer tab", "Always On Top",
                              "Run at Windows Startup", "Limit Egg Timer Beep to 30 Seconds",
                              "Use 24 Hour Format for Setting Alarms", "alarms.dat", "~/.local/share/Tickwell/",
                              "tray", "CloseToTray", "Starting Tickwell twice", "Set New Alarm opens",
                              "the due moment, ¤, the message", "repeat=1111100", "Repeat makes", "Edit Alarm", "Turn Off",
                              "off for an alarm that is off", "names the next alarm",
                              "“Time’s Up !!!” blinks"})
        QVERIFY2(text.contains(QString::fromUtf8(topic)), topic);
    // No piece of markup leaks into the text.
    QVERIFY(!text.contains(QLatin1Char('\\')));
    QVERIFY(!text.contains(QLatin1Char('{')));
    QVERIFY(!text.contains(QLatin1Char('}')));
    // Two spaces in a row must not appear in the text.
    QVERIFY(!text.contains(QStringLiteral("  ")));
    // The help's list text must come through as a bullet followed by a tab.
    QVERIFY(text.contains(QStringLiteral("•\t")));
}

void TestRtfReader::replacesEarlierContent()
{
    QTextDocument doc;
    // Reads a bold document first, so the second read must clear both the text and its format.
    RtfReader::read("{\\rtf1 \\b old}", &doc);
    RtfReader::read("{\\rtf1 new}", &doc);
    QCOMPARE(textOf(doc), QStringLiteral("new"));
    QCOMPARE(formatOf(doc, QStringLiteral("new")).fontWeight(), int(QFont::Normal));
    // Neither read may leave undo steps in the document.
    QVERIFY(!doc.isUndoAvailable());
}

TKW_TEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
