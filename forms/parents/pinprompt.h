#pragma once

#include <QDialog>

class ParentPin;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// Asks for the parents' PIN before their window opens. With no PIN yet, or to change it, the
// parents set one, 4 to 8 digits typed twice; otherwise it must be typed right. While the PIN is
// locked after wrong tries the input is off and the prompt counts the lock down.
class PinPrompt : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Set, Enter };

    PinPrompt(ParentPin &pin, Mode mode, QWidget *parent = nullptr);

    // Asks for the PIN, or for a new one when none is set; true once it was right or set.
    static bool ask(ParentPin &pin, QWidget *parent);

    static QString windowCaption();

private:
    void pinOkClick();
    void setPin();
    void enterPin();
    void retry(const QString &message);
    // Input off with the lock's time left while it lasts, on again after.
    void showLock();

    ParentPin &m_pin;
    Mode m_mode;
    QLineEdit *pinEdit = nullptr;
    QLineEdit *pinRepeat = nullptr;
    QLabel *pinMessage = nullptr;
    QPushButton *pinOk = nullptr;
    QTimer *m_lockTimer = nullptr;
};
