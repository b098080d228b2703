#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// A touch keypad that edits a number as text. The caller constructs it, runs
// exec() and then reads `accepted` and, when true, `result`. OK and Cancel both
// end it with close(), so exec() answers Rejected either way. The keypad does
// not validate or convert the text; the caller does.
class VirtualKeyboardDialog : public QDialog
{
    Q_OBJECT
public:
    VirtualKeyboardDialog(int kind, QString title, int initialValue, QWidget *parent = nullptr);
    ~VirtualKeyboardDialog() override;

    // The text after pressing a key: "Del" drops the last character (nothing on
    // an empty text), any other key is appended at the end.
    static QString applyKey(const QString &text, const QString &key);
    // The text OK confirms: the edited text, or "1" when it is empty.
    static QString confirmedText(const QString &text);

    bool accepted = false;
    int kind = 0;
    QString result;

private:
    friend struct VirtualKeyboardDialogProbe;
    QPushButton *key0 = nullptr;
    QPushButton *key1 = nullptr;
    QPushButton *key2 = nullptr;
    QPushButton *key3 = nullptr;
    QPushButton *key4 = nullptr;
    QPushButton *key5 = nullptr;
    QPushButton *key6 = nullptr;
    QPushButton *key7 = nullptr;
    QPushButton *key8 = nullptr;
    QPushButton *key9 = nullptr;
    QPushButton *pointKey = nullptr;
    QPushButton *delKey = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QLineEdit *valueEdit = nullptr;

public slots:
    void onClick();
    void okFunc();
    void cancelFunc();
};
