#include "controls/variantedit.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

void PaintEditText(QLineEdit *edit, const QString &text, Qt::Alignment alignment)
{
    QPainter p(edit);
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (edit->isReadOnly()) opt.state |= QStyle::State_ReadOnly;
    opt.features = QStyleOptionFrame::None;
    edit->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, edit);
    QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    r = r.marginsRemoved(edit->textMargins());
    r.adjust(2, 0, -2, 0);   // the edit's own horizontal margin
    p.setFont(edit->font());
    p.setPen(edit->palette().color(edit->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    QString shown = text;
    if (edit->echoMode() == QLineEdit::Password || edit->echoMode() == QLineEdit::PasswordEchoOnEdit)
        shown = QString(text.size(), QChar(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &opt, edit)));
    else if (edit->echoMode() == QLineEdit::NoEcho)
        shown.clear();
    p.drawText(r, int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

TVariantEdit::TVariantEdit(QWidget *parent) : TLineEditBase(parent)
{
    QLineEdit::setMaxLength(255);
    connect(this, &QLineEdit::textChanged, this, &TVariantEdit::textChangedHandler);
}

void TVariantEdit::setValue(const QVariant &value, TVariantType type)
{
    m_type = type;
    m_value = value;
    if (m_autoAlign) {
        if (type == vtInteger || type == vtFloat) m_alignment = Qt::AlignRight;
        else if (type == vtBoolean) m_alignment = Qt::AlignHCenter;
        else m_alignment = Qt::AlignLeft;
    }
    valueToText();
}

void TVariantEdit::valueToText()
{
    setText(VariantValueToText(m_type, m_value, m_booleanTexts));
    if (AutoSelect()) selectAll();
    update();
}

void TVariantEdit::SetAsInteger(int value) { setValue(value, vtInteger); }
void TVariantEdit::SetAsFloat(double value) { setValue(value, vtFloat); }
void TVariantEdit::SetAsDateTime(const QDate &value) { setValue(value, vtDateTime); }
void TVariantEdit::SetAsBoolean(bool value) { setValue(value, vtBoolean); }
void TVariantEdit::SetAsString(const QString &value) { setValue(value, vtString); }

void TVariantEdit::TextToValue()
{
    const QString t = text().left(255);
    QVariant v = m_value;
    if (!VariantTextToValue(m_type, t, m_booleanTexts, &v)) {
        if (OnConversionError) OnConversionError();
        if (m_type == vtDateTime) return;   // a date that cannot be composed: text and value stay
    } else {
        m_value = v;
    }
    valueToText();
}

int TVariantEdit::GetAsInteger()
{
    TextToValue();
    int out = 0;
    if (!VariantToInteger(m_value, &out)) {
        if (OnConversionError) OnConversionError();
        return 0;
    }
    return out;
}

bool TVariantEdit::GetAsBoolean()
{
    TextToValue();
    bool out = false;
    if (!VariantToBoolean(m_value, &out)) {
        if (OnConversionError) OnConversionError();
        return false;
    }
    return out;
}

void TVariantEdit::SetInitialType(TVariantType type)
{
    if (type == m_initialType) return;
    m_initialType = type;
    setValue(VariantInitialValue(type), type);
}

void TVariantEdit::Loaded()
{
    setValue(VariantInitialValue(m_initialType), m_initialType);
}

void TVariantEdit::SetBooleanText(int index, const QString &text)
{
    m_booleanTexts[index ? 1 : 0] = text;
}

void TVariantEdit::SetAutoAlign(bool on)
{
    m_autoAlign = on;
    setValue(m_value, m_type);
}

void TVariantEdit::SetCharCase(TEditCharCase c)
{
    m_charCase = c;
    delete validator();
    if (c == ecNormal) setValidator(nullptr);
    else setValidator(new TCharCaseValidator(c == ecUpperCase, this));
    if (c != ecNormal) setText(c == ecUpperCase ? text().toUpper() : text().toLower());
}

void TVariantEdit::SetMaxLength(int length)
{
    m_maxLength = qBound(0, length, 255);
    QLineEdit::setMaxLength(m_maxLength == 0 ? 255 : m_maxLength);
}

void TVariantEdit::Clear()
{
    m_value = QVariant();
    clear();
}

QString TVariantEdit::DisplayText() const
{
    if (m_thousandSeparator && (m_type == vtInteger || m_type == vtFloat)) {
        const double v = m_value.toDouble();
        if (std::isfinite(v)) return GroupThousands(QString::number(std::trunc(v), 'f', 0));
    }
    return text();
}

void TVariantEdit::textChangedHandler()
{
    if (m_inChange) return;
    m_inChange = true;
    if (OnChange) OnChange(this, m_value);
    m_inChange = false;
    update();
}

void TVariantEdit::entryHandling(QFocusEvent *)
{
    if (AutoSelect() && QApplication::mouseButtons() == Qt::NoButton) selectAll();
    update();
}

bool TVariantEdit::exitHandling(QFocusEvent *)
{
    TextToValue();
    update();
    return true;
}

void TVariantEdit::paintEvent(QPaintEvent *e)
{
    const bool grouped = m_thousandSeparator && (m_type == vtInteger || m_type == vtFloat);
    if (!hasFocus() && (m_alignment != Qt::AlignLeft || grouped)) {
        PaintEditText(this, DisplayText(), m_alignment);
        return;
    }
    TLineEditBase::paintEvent(e);
}
