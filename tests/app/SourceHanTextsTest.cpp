// Every Chinese text the program writes in its sources reaches the operator through the
// translation tables: a literal with Han characters stands inside a translation call (tr,
// translate, the no-op markers, or one of the files' own helpers that hand their argument to the
// tables), or it is on the list of texts that must stay as they are (file contents, keys, names
// the program recognises in files, lines of its log), each with its reason. A new literal off
// that list fails here; an entry whose text is gone from its file fails too, so the list stays
// what the sources hold.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <vector>

namespace {

bool isHan(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x3400 && u <= 0x4dbf) || (u >= 0x4e00 && u <= 0x9fff) || (u >= 0xf900 && u <= 0xfaff);
}

bool hasHan(const QString &text)
{
    for (QChar c : text)
        if (isHan(c))
            return true;
    return false;
}

struct Literal
{
    int line = 0;
    QString text;  // as written between the quotes (escapes left as they are)
    QString call;  // the name before the innermost '(' around it
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The string literals of a C++ source with Han characters, with the call each stands in.
// Comments, character literals and raw strings are read as the compiler reads them.
std::vector<Literal> hanLiterals(const QString &text)
{
    std::vector<Literal> found;
    QStringList calls;
    QString word;
    int line = 1;
    const int n = text.size();
    for (int i = 0; i < n;) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
            word.clear();
            continue;
        }
        if (text.midRef(i, 2) == QLatin1String("//")) {
            const int end = text.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
            continue;
        }
        if (text.midRef(i, 2) == QLatin1String("/*")) {
            const int end = text.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            line += text.midRef(i, stop - i).count(QLatin1Char('\n'));
            i = stop;
            continue;
        }
        if (c == QLatin1Char('R') && text.midRef(i, 2) == QLatin1String("R\"") && (i == 0 || !isWordChar(text[i - 1]))) {
            const int open = text.indexOf(QLatin1Char('('), i);
            const QString delimiter = text.mid(i + 2, open - i - 2);
            const int end = text.indexOf(QLatin1Char(')') + delimiter + QLatin1Char('"'), open);
            const QString body = text.mid(open + 1, end - open - 1);
            if (hasHan(body))
                found.push_back({line, body, calls.isEmpty() ? QString() : calls.back()});
            line += body.count(QLatin1Char('\n'));
            i = end + delimiter.size() + 2;
            continue;
        }
        if (c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n && text[j] != QLatin1Char('"'))
                j += text[j] == QLatin1Char('\\') ? 2 : 1;
            const QString body = text.mid(i + 1, j - i - 1);
            if (hasHan(body))
                found.push_back({line, body, calls.isEmpty() ? QString() : calls.back()});
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('\'') && !(i > 0 && isWordChar(text[i - 1]))) {
            int j = i + 1;
            while (j < n && text[j] != QLatin1Char('\''))
                j += text[j] == QLatin1Char('\\') ? 2 : 1;
            i = j + 1;
            continue;
        }
        if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(text[j]))
                ++j;
            word = text.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('(')) {
            calls << word;
        } else if (c == QLatin1Char(')')) {
            if (!calls.isEmpty())
                calls.removeLast();
        }
        if (!c.isSpace())
            word.clear();
        ++i;
    }
    return found;
}

// The calls that hand a literal to the translation tables.
const QSet<QString> &translationCalls()
{
    static const QSet<QString> calls = {
        QStringLiteral("tr"),          QStringLiteral("translate"),           QStringLiteral("QT_TR_NOOP"),
        QStringLiteral("QT_TR_N_NOOP"), QStringLiteral("QT_TRANSLATE_NOOP"),  QStringLiteral("QT_TRANSLATE_N_NOOP"),
        QStringLiteral("translated"),
    };
    return calls;
}

// The files' own helpers that pass their text to QCoreApplication::translate under a fixed
// context (scripts/update-translations.py collects their texts): a literal in one of them counts
// as translated when the tables hold it.
const QSet<QString> &translatingHelpers()
{
    static const QSet<QString> helpers = {
        QStringLiteral("ACTION"),     QStringLiteral("text"),      QStringLiteral("panelText"),
        QStringLiteral("importTr"),   QStringLiteral("windowText"), QStringLiteral("trWindow"),
        QStringLiteral("ramanText"),  QStringLiteral("rowLabel"),  QStringLiteral("writerText"),
        QStringLiteral("formText"),   QStringLiteral("TEXT"),      QStringLiteral("ui"),
        QStringLiteral("instrumentText"), QStringLiteral("calibrationText"), QStringLiteral("textReadTr"),
    };
    return helpers;
}

// The source texts of the translation tables, as the sources write them.
QSet<QString> tableSources()
{
    QSet<QString> sources;
    QString ts;
    for (const char *name : {"zh_CN", "zh_TW", "en_US"}) {
        QFile file(TestSupport::sourceDir() + QStringLiteral("/resources/translations/%1.ts").arg(QLatin1String(name)));
        if (file.open(QIODevice::ReadOnly))
            ts += QString::fromUtf8(file.readAll());
    }
    static const QRegularExpression source(QStringLiteral("<source>(.*?)</source>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    for (auto it = source.globalMatch(ts); it.hasNext();) {
        QString text = it.next().captured(1);
        text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
        text.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&apos;"), QLatin1String("'"));
        text.replace(QLatin1String("&amp;"), QLatin1String("&"));
        // The sources write a line break and a quote as escapes.
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        text.replace(QLatin1Char('"'), QLatin1String("\\\""));
        sources.insert(text);
    }
    return sources;
}

// "path<TAB>text<TAB>reason" lines; "#" starts a comment.
struct Allowed
{
    QString path;
    QString text;
    QString reason;
};

QList<Allowed> allowList()
{
    QList<Allowed> list;
    QFile file(TestSupport::sourceDir() + QStringLiteral("/tests/app/untranslated-han-texts.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return list;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        list << Allowed{fields.value(0), fields.value(1), fields.value(2)};
    }
    return list;
}

} // namespace

TEST(SourceHanTexts, TheScannerFindsLiteralsAndTheirCalls)
{
    const struct { const char *source; QStringList expected; } cases[] = {
        {"x = tr(\"提示\");", {"提示@tr"}},
        {"w(QStringLiteral(\"错误\"), tr(\"好\"));", {"错误@QStringLiteral", "好@tr"}},
        {"// \"注释\"\n/* \"块\" */ a = \"数据\";", {"数据@"}},
        {"c = '\"'; d = fromUtf8(\"波长\\\"x\");", {"波长\\\"x@fromUtf8"}},
        {"e = R\"(原始\"文本)\";", {"原始\"文本@"}},
        {"QT_TRANSLATE_NOOP(\"Ctx\", \"通道\")", {"通道@QT_TRANSLATE_NOOP"}},
        {"f(\"plain\")", {}},
    };
    for (const auto &c : cases) {
        QStringList got;
        for (const Literal &l : hanLiterals(QString::fromUtf8(c.source)))
            got << l.text + QLatin1Char('@') + l.call;
        EXPECT_EQ(got, c.expected) << c.source;
    }
}

TEST(SourceHanTexts, EveryChineseTextOutsideTheTablesIsOnTheList)
{
    const QString root = TestSupport::sourceDir();
    const QSet<QString> sources = tableSources();
    ASSERT_GT(sources.size(), 1000) << "the translation tables were not read";
    const QList<Allowed> allowed = allowList();
    ASSERT_FALSE(allowed.isEmpty()) << "the list of texts that stay as written was not read";
    QMap<QString, int> unused;
    QSet<QString> allowedKeys;
    for (const Allowed &a : allowed) {
        EXPECT_FALSE(a.reason.trimmed().isEmpty()) << a.path.toStdString() << " " << a.text.toStdString()
                                                   << ": an entry needs its reason";
        const QString key = a.path + QLatin1Char('\t') + a.text;
        allowedKeys.insert(key);
        unused[key] = 0;
    }
    QStringList untranslated;
    QDirIterator files(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++scanned;
        const QString relative = path.mid(root.size() + 1);
        for (const Literal &l : hanLiterals(QString::fromUtf8(file.readAll()))) {
            if (translationCalls().contains(l.call))
                continue;
            if (translatingHelpers().contains(l.call) && sources.contains(l.text))
                continue;
            const QString key = relative + QLatin1Char('\t') + l.text;
            if (allowedKeys.contains(key)) {
                ++unused[key];
                continue;
            }
            untranslated << QStringLiteral("%1:%2: \"%3\" (in %4)").arg(relative).arg(l.line).arg(l.text,
                                                                                                  l.call.isEmpty() ? QStringLiteral("no call") : l.call);
        }
    }
    EXPECT_GT(scanned, 500);
    EXPECT_EQ(untranslated, QStringList()) << "texts shown to the operator go through tr(); a text that must stay as "
                                              "written goes on tests/app/untranslated-han-texts.txt with its reason";
    QStringList stale;
    for (auto it = unused.cbegin(); it != unused.cend(); ++it)
        if (it.value() == 0)
            stale << it.key();
    EXPECT_EQ(stale, QStringList()) << "entries of tests/app/untranslated-han-texts.txt whose text is gone";
}
