/*
 * Keeps the full text in m_fullText and derives the displayed text from it on each change, resize
 * and show. Text set through QLabel directly is therefore overwritten at the next resize.
 */
#include "ui_label.h"

#include <QFontMetrics>
#include <QTextDocument>

ui_label_t::ui_label_t(QWidget* parent) : QLabel(parent)
{
    setFixedHeight(28);
}

ui_label_t::ui_label_t(const QString& text, QWidget* parent) : QLabel(parent), m_fullText(text)
{
    setFixedHeight(28);
    _apply_text();
}

void ui_label_t::set_text(const QString& text)
{
    m_fullText = text;
    _apply_text();
}

void ui_label_t::set_elide_enabled(bool enabled)
{
    m_elide = enabled;
    _apply_text();
}

void ui_label_t::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    _apply_text();
}

void ui_label_t::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    _apply_text();
}

void ui_label_t::_apply_text()
{
    QString shown = m_fullText;
    // Rich text is left whole, since cutting it could split its tags.
    if (m_elide && !Qt::mightBeRichText(m_fullText))
        shown = QFontMetrics(font()).elidedText(m_fullText, Qt::ElideRight, width());
    setToolTip(shown == m_fullText ? QString() : m_fullText);
    QLabel::setText(shown);
}
