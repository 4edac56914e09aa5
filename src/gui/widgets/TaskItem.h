#pragma once

#include <QAbstractButton>

// An item of the task pane: a link-like caption that wraps when the pane is
// narrow and always shows its "&" mnemonic underlined; Alt+letter clicks it,
// and so do Space and Enter while it has the focus.
class TaskItem : public QAbstractButton
{
    Q_OBJECT
public:
    TaskItem(const QString &caption, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRect textRect(int width) const;
};
