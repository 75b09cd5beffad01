/*
 * Builds the modal PIN dialog in one of two modes. Set shows two masked digit fields and stores a
 * new PIN once both match; Enter shows one field and checks it against ParentPin. OK runs
 * pinOkClick, and each rejected entry goes through retry, which shows a message and clears the
 * fields. In Enter mode showLock runs at construction and after each wrong try; while ParentPin
 * reports a lock it disables input and keeps a 250 ms timer calling showLock again until the lock
 * ends.
 */
#include "pinprompt.h"

#include "core/parentpin.h"
#include "forms/formsupport.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

using FormSupport::named;

namespace {

// Left untranslated with QT_TRANSLATE_NOOP so setPin and enterPin can both pass it through tr()
// when it is shown, under the PinPrompt context.
const char *const Malformed = QT_TRANSLATE_NOOP("PinPrompt", "密码要是4到8位数字。");

// The validator accepts the empty string so the field can be cleared. It limits input to at most 8
// digits, and the 4-digit minimum is left to ParentPin::isWellFormed when OK is pressed.
QLineEdit *pinField(QWidget *parent, const char *name)
{
    auto *field = named(new QLineEdit(parent), name);
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText | Qt::ImhSensitiveData);
    field->setMaxLength(8);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), field));
    field->setProperty("skinSection", QStringLiteral("EDIT"));
    return field;
}

} // namespace

QString PinPrompt::windowCaption()
{
    return tr("家长密码");
}

PinPrompt::PinPrompt(ParentPin &pin, Mode mode, QWidget *parent)
    : QDialog(parent)
    , m_pin(pin)
    , m_mode(mode)
    , m_lockTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("pinPrompt"));
    setWindowTitle(windowCaption());
    setFont(FormSupport::tahoma(14));

    auto *layout = new QVBoxLayout(this);
    const bool setting = mode == Mode::Set;
    auto *intro = named(new QLabel(setting ? tr("请设置家长密码：4到8位数字，输入两次。")
                                           : tr("请输入家长密码。"),
                                   this),
                        "pinIntro");
    layout->addWidget(intro);
    auto *fields = new QFormLayout;
    layout->addLayout(fields);
    pinEdit = pinField(this, "pinEdit");
    fields->addRow(setting ? tr("新密码") : tr("密码"), pinEdit);
    // pinRepeat is created only in Set mode; retry relies on it staying null in Enter mode.
    if (setting) {
        pinRepeat = pinField(this, "pinRepeat");
        fields->addRow(tr("再输一次"), pinRepeat);
    }
    pinMessage = named(new QLabel(this), "pinMessage");
    layout->addWidget(pinMessage);

    auto *buttons = new QDialogButtonBox(this);
    pinOk = named(buttons->addButton(tr("确定"), QDialogButtonBox::AcceptRole), "pinOk");
    named(buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole), "pinCancel");
    pinOk->setDefault(true);
    layout->addWidget(buttons);

    FormSupport::connectGuarded(pinOk, &QPushButton::clicked, this, &PinPrompt::pinOkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_lockTimer->setInterval(250);
    connect(m_lockTimer, &QTimer::timeout, this, &PinPrompt::showLock);

    pinEdit->setFocus();
    // Checking the lock at once means a prompt opened during a lock starts disabled and shows its
    // countdown.
    if (!setting)
        showLock();
}

bool PinPrompt::ask(ParentPin &pin, QWidget *parent)
{
    // The first call, with no PIN stored, sets one; either way true means the dialog was accepted.
    PinPrompt prompt(pin, pin.isSet() ? Mode::Enter : Mode::Set, parent);
    return prompt.exec() == QDialog::Accepted;
}

void PinPrompt::pinOkClick()
{
    if (m_mode == Mode::Set)
        setPin();
    else
        enterPin();
}

void PinPrompt::setPin()
{
    const QString pin = pinEdit->text();
    if (!ParentPin::isWellFormed(pin))
        return retry(tr(Malformed));
    if (pinRepeat->text() != pin)
        return retry(tr("两次输入的密码不一样，请再输一次。"));
    {
        // Hashing the PIN is slow on purpose.
        FormSupport::WaitCursor wait;
        // The inner braces end the wait cursor as soon as set returns, before the dialog closes.
        m_pin.set(pin);
    }
    accept();
}

// A PIN that cannot be right costs no try.
void PinPrompt::enterPin()
{
    if (!ParentPin::isWellFormed(pinEdit->text()))
        return retry(tr(Malformed));
    ParentPin::Check result;
    {
        FormSupport::WaitCursor wait;
        result = m_pin.check(pinEdit->text());
    }
    if (result == ParentPin::Check::Right)
        return accept();
    retry(tr("密码不对，请再试一次。"));
    // The failed check may have started a lock, so input is disabled now rather than after the
    // timer's next tick.
    showLock();
}

void PinPrompt::retry(const QString &message)
{
    pinMessage->setText(message);
    pinEdit->clear();
    if (pinRepeat)
        pinRepeat->clear();
    pinEdit->setFocus();
}

void PinPrompt::showLock()
{
    const qint64 ms = m_pin.lockedForMs();
    const bool locked = ms > 0;
    if (locked) {
        // Rounds up so the countdown never reads 0 while still locked: 1500 ms shows 2 seconds, 1
        // ms shows 1.
        const qint64 seconds = (ms + 999) / 1000;
        pinMessage->setText(tr("输错太多次了，请 %n 秒后再试。", nullptr, int(seconds)));
        // Started only once; each tick calls showLock again, which refreshes the seconds shown.
        if (!m_lockTimer->isActive())
            m_lockTimer->start();
    } else if (m_lockTimer->isActive()) {
        m_lockTimer->stop();
        pinMessage->clear();
    }
    pinEdit->setEnabled(!locked);
    pinOk->setEnabled(!locked);
    if (!locked && !pinEdit->hasFocus())
        pinEdit->setFocus();
}
