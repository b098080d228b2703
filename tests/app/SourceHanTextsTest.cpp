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

// The titles that name no command: the box's kind, a button's word or the program's name.
const QStringList &oneWordTitles()
{
    static const QStringList words = QString::fromUtf8(
        "问题 問題 Question 提示 信息 Information 消息 通知 注意 提醒 结果 选择 确认 确定 確定 OK TarvexPlus 警告 Warning "
        "错误 错误！ Error 失败 成功 完成").split(QLatin1Char(' '));
    return words;
}

// The questions and notices of a source titled by one of those words: "title<TAB>text" for each
// call that passes such a literal (through tr() or a helper) as an argument with one after it,
// the text being the next argument's first literal, or the argument itself when it has none.
// A widget built with such a text (a group box, a button) is not a box.
QStringList oneWordTitledBoxes(const QString &source)
{
    QStringList escaped;
    for (const QString &word : oneWordTitles())
        escaped << QRegularExpression::escape(word);
    static const QRegularExpression titled(QStringLiteral("\\(\\s*\"(%1)\"\\s*\\)\\s*,").arg(escaped.join('|')));
    static const QRegularExpression firstLiteral(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    static const QRegularExpression qtClass(QStringLiteral("^Q[A-Z]"));
    QStringList found;
    auto word = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    for (auto it = titled.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The call the titled argument stands in.
        int i = m.capturedStart() - 1;
        while (i >= 0 && (word(source[i]) || source[i] == QLatin1Char(':')))
            --i;
        int depth = 0;
        for (; i >= 0; --i) {
            if (source[i] == QLatin1Char(')'))
                ++depth;
            else if (source[i] == QLatin1Char('(') && depth-- == 0)
                break;
        }
        int end = i - 1;
        while (end >= 0 && source[end] == QLatin1Char(' '))
            --end;
        int start = end;
        while (start >= 0 && word(source[start]))
            --start;
        if (qtClass.match(source.mid(start + 1, end - start)).hasMatch())
            continue;
        // The argument after it, up to its comma or the call's end.
        QString text;
        bool inString = false;
        depth = 0;
        for (int k = m.capturedEnd(); k < source.size(); ++k) {
            const QChar c = source[k];
            if (inString) {
                text += c;
                if (c == QLatin1Char('\\') && k + 1 < source.size())
                    text += source[++k];
                else if (c == QLatin1Char('"'))
                    inString = false;
                continue;
            }
            if (c == QLatin1Char('"'))
                inString = true;
            else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
                ++depth;
            else if ((c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) && depth-- == 0)
                break;
            else if (c == QLatin1Char(',') && depth == 0)
                break;
            text += c;
        }
        const QRegularExpressionMatch literal = firstLiteral.match(text);
        found << m.captured(1) + QLatin1Char('\t') + (literal.hasMatch() ? literal.captured(1) : text.simplified());
    }
    return found;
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

TEST(SourceHanTexts, TheTitleScannerFindsTheBoxesAndTheirTexts)
{
    const struct { const char *source; QStringList expected; } cases[] = {
        {"p->warning(this, tr(\"警告\"), tr(\"设置失败\"), QMessageBox::Ok);", {"警告\t设置失败"}},
        {"refuse(tr(\"问题\"), multiSpectrumRefusal());", {"问题\tmultiSpectrumRefusal()"}},
        {"p->information(this, text(\"提示\"),\n    tr(\"a\\\"b\") + x);", {"提示\ta\\\"b"}},
        {"p->question(this, tr(\"Question\"), f(a, b));", {"Question\tf(a, b)"}},
        {"auto *b = new QGroupBox(tr(\"信息\"), content);", {}},
        {"p->information(this, tr(\"暗光谱校正\"), tr(\"请先停止测量\"));", {}},
        {"x = tr(\"错误\");", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(oneWordTitledBoxes(QString::fromUtf8(c.source)), c.expected) << c.source;
}

// Every question and notice is titled by the command or dialog it belongs to; the boxes whose
// one-word title operators know stay on the list, and an entry whose box is gone fails too.
TEST(SourceHanTexts, EveryBoxTitledByOneWordIsOnTheList)
{
    const QString root = TestSupport::sourceDir();
    QFile list(root + QStringLiteral("/tests/app/one-word-titles.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    QMap<QString, int> listed;
    for (const QString &line : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            listed[line] = 0;
    ASSERT_GT(listed.size(), 100) << "the list of one-word titles was not read";
    QStringList untitled;
    QDirIterator files(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString relative = path.mid(root.size() + 1);
        for (const QString &box : oneWordTitledBoxes(QString::fromUtf8(file.readAll()))) {
            const QString key = relative + QLatin1Char('\t') + box;
            if (listed.contains(key))
                ++listed[key];
            else if (!untitled.contains(key))
                untitled << key;
        }
    }
    EXPECT_EQ(untitled, QStringList()) << "title these boxes by their command or dialog:\n"
                                       << untitled.join(QLatin1Char('\n')).toStdString();
    QStringList stale;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        if (it.value() == 0)
            stale << it.key();
    EXPECT_EQ(stale, QStringList()) << "entries of tests/app/one-word-titles.txt whose box is gone:\n"
                                    << stale.join(QLatin1Char('\n')).toStdString();
}
