/*
 * Shows a line edit above twelve keys and edits its content purely as text. Every key press goes
 * through onClick(), which turns the sending button into a key name and lets applyKey() work out
 * the new text. okFunc() and cancelFunc() store the outcome in the public members before closing,
 * so a caller can read them once exec() returns.
 */
#include "ui/app/VirtualKeyboardDialog.h"

#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VirtualKeyboardDialog::VirtualKeyboardDialog(int kind, QString title, int initialValue, QWidget *parent)
    : QDialog(parent), kind(kind)
{
    setWindowTitle(title);
    setFixedSize(380, 340);
    QFont dialogFont = font();
    dialogFont.setPointSize(20);
    dialogFont.setWeight(QFont::Thin);
    dialogFont.setItalic(false);
    setFont(dialogFont);

    valueEdit = new QLineEdit(QString::number(initialValue), this);
    valueEdit->setAlignment(Qt::AlignHCenter);
    auto *form = new QFormLayout;
    form->addRow(tr("输入值"), valueEdit);

    // A key's label is also the text it types, and all twelve share one slot. A label that differs
    // from its character would need its own case in onClick().
    auto makeKey = [this](const QString &text) {
        auto *key = new QPushButton(text, this);
        key->setFixedSize(80, 40);
        connect(key, &QPushButton::clicked, this, &VirtualKeyboardDialog::onClick);
        return key;
    };
    key0 = makeKey("0");
    key1 = makeKey("1");
    key2 = makeKey("2");
    key3 = makeKey("3");
    key4 = makeKey("4");
    key5 = makeKey("5");
    key6 = makeKey("6");
    key7 = makeKey("7");
    key8 = makeKey("8");
    key9 = makeKey("9");
    pointKey = makeKey(".");
    delKey = makeKey("Del");
    auto *grid = new QGridLayout;
    grid->setContentsMargins(35, 35, 35, 35);
    grid->setSpacing(25);
    // Laid out row by row with 1 2 3 at the top; the last row holds the point, 0 and Del.
    QPushButton *rows[4][3] = {{key1, key2, key3}, {key4, key5, key6}, {key7, key8, key9}, {pointKey, key0, delKey}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            grid->addWidget(rows[r][c], r, c);

    okButton = new QPushButton(tr("确   定"), this);
    cancelButton = new QPushButton(tr("取   消"), this);
    connect(okButton, &QPushButton::clicked, this, &VirtualKeyboardDialog::okFunc);
    connect(cancelButton, &QPushButton::clicked, this, &VirtualKeyboardDialog::cancelFunc);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto *box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addLayout(grid);
    box->addLayout(buttons);
}

VirtualKeyboardDialog::~VirtualKeyboardDialog() = default;

QString VirtualKeyboardDialog::applyKey(const QString &text, const QString &key)
{
    if (key == QLatin1String("Del"))
        return text.isEmpty() ? text : text.left(text.size() - 1);
    // Nothing is checked here: pressing "." twice after "1" gives "1..", which the caller has to
    // deal with.
    return text + key;
}

QString VirtualKeyboardDialog::confirmedText(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("1") : text;
}

void VirtualKeyboardDialog::onClick()
{
    // sender() is null when the slot is called directly rather than by a signal; the text then
    // stays as it is.
    auto *key = qobject_cast<QPushButton *>(sender());
    if (!key)
        return;
    // The Del key is told by its pointer, the others add their own text.
    const QString pressed = key == delKey ? QStringLiteral("Del") : key->text();
    valueEdit->setText(applyKey(valueEdit->text(), pressed));
}

void VirtualKeyboardDialog::okFunc()
{
    accepted = true;
    // Starting from 5, Del and then OK confirm "1", because the emptied field is replaced. Zero is
    // not replaced: "0" stays "0".
    result = confirmedText(valueEdit->text());
    close();
}

void VirtualKeyboardDialog::cancelFunc()
{
    // Clears what an earlier OK may have left, so a reused keypad does not hand out an old value
    // after Cancel.
    result = QString();
    accepted = false;
    close();
}
