#pragma once

#include <QSpinBox>

// A QSpinBox that ignores the mouse wheel: the event goes on to the parent,
// so a surrounding scroll area scrolls and the value stays as it was.
class NoWheelSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit NoWheelSpinBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
