#pragma once

#include <QComboBox>

// A QComboBox that ignores the mouse wheel: the event goes on to the parent,
// so a surrounding scroll area scrolls and the value stays as it was.
class NoWheelComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit NoWheelComboBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
