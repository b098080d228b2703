#pragma once

#include <QString>
#include <QWidget>

class QTextEdit;

// A process-wide widget that is never shown; it carries the text checks the
// input dialogs use and two writers to the debug output.
class LogWidget : public QWidget
{
    Q_OBJECT
public:
    // Created on first use (GUI thread), never deleted.
    static LogWidget *getInstance();

    // True when nothing but spaces (U+0020) is left; tabs and other white space count as content.
    static bool isBlank(QString text);
    // Digits and full stops only (several stops pass; a sign, exponent, comma or space fails);
    // false for a text of spaces or nothing.
    static bool isNumeric(QString text);
    // True when at least two ASCII letters occur, and for a text of spaces or nothing.
    static bool containsLetters(QString text);

    static void logText(QString text);
    // "[yyyy-MM-dd hh:mm:ss.zzz] " + text + "\n" to the debug output.
    static void logTextWithTime(QString text);

private:
    LogWidget();

    QTextEdit *textEdit = nullptr;
};
