/*
 * Checks that TextEncoding::encode writes text that fits Windows-1252 one byte per character,
 * including the 0xA4 separator and the euro sign, and writes anything else as UTF-8. Decode must
 * tell the two apart and give back the original text. Bytes that Windows-1252 leaves unassigned
 * must also survive the conversion to text and back.
 */
#include "TestSandbox.h"
#include "TextEncoding.h"

#include <QApplication>
#include <QTest>

using TextEncoding::Encoding;

class TestTextEncoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("encoding");
        QTest::newRow("ascii") << QStringLiteral("Call home") << int(Encoding::Windows1252);
        QTest::newRow("separator") << QStringLiteral("1\u00A4a\u00A4b") << int(Encoding::Windows1252);
        QTest::newRow("euro and quotes") << QStringLiteral("\u20AC \u201Cx\u201D \u2026") << int(Encoding::Windows1252);
        QTest::newRow("latin1 letters") << QStringLiteral("Gr\u00FC\u00DFe \u00E9t\u00E9") << int(Encoding::Windows1252);
        QTest::newRow("greek") << QStringLiteral("\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1") << int(Encoding::Utf8);
        QTest::newRow("japanese") << QStringLiteral("\u304A\u306F\u3088\u3046") << int(Encoding::Utf8);
        QTest::newRow("emoji") << QStringLiteral("wake \U0001F600") << int(Encoding::Utf8);
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(int, encoding);
        // encode reports the encoding it chose through this pointer.
        Encoding used;
        const QByteArray bytes = TextEncoding::encode(text, &used);
        QCOMPARE(int(used), encoding);
        QCOMPARE(TextEncoding::decode(bytes), text);
    }

    void separatorIsOneByte()
    {
        QCOMPARE(TextEncoding::encode(QStringLiteral("1\u00A4")), QByteArray("1\xA4"));
        QCOMPARE(TextEncoding::encode(QStringLiteral("\u20AC")), QByteArray("\x80"));
    }

    void windows1252IsNeverMistakenForUtf8()
    {
        // A digit before the 0xA4 separator is never valid UTF-8.
        Encoding found;
        // In UTF-8, 0xA4 can only be a continuation byte and cannot follow an ASCII digit, so
        // decode must pick Windows-1252.
        QCOMPARE(TextEncoding::decode(QByteArray("39824\xA4x\xA4y\r\n"), &found), QStringLiteral("39824\u00A4x\u00A4y\r\n"));
        QCOMPARE(int(found), int(Encoding::Windows1252));
    }

    void byteOrderMarkIsDropped()
    {
        // EF BB BF is the UTF-8 byte order mark.
        QCOMPARE(TextEncoding::decode(QByteArray("\xEF\xBB\xBF" "1")), QStringLiteral("1"));
    }

    void unassignedBytesSurvive()
    {
        // Bytes 1 to 255, including the few that Windows-1252 leaves unassigned; the round trip
        // must keep those unchanged too.
        const QByteArray all = [] {
            QByteArray b;
            for (int i = 1; i < 256; ++i)
                b.append(char(i));
            return b;
        }();
        QCOMPARE(TextEncoding::toWindows1252(TextEncoding::fromWindows1252(all)), all);
    }
};

TKW_TEST_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
