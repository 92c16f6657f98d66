/*
 * Stacks a title bar above a body without gaps. The body gets no layout here, which leaves callers
 * free to set one.
 */
#include "ui_group_box.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

// Members initialize in declaration order: m_titleBar must stay declared before the labels and
// layout that take it as parent.
ui_group_box_t::ui_group_box_t(const QString& icon_path, const QString& title, QWidget* parent)
    : QFrame(parent),
      m_titleBar(new QFrame(this)),
      m_icon(new QLabel(m_titleBar)),
      m_title(new QLabel(title, m_titleBar)),
      m_body(new QGroupBox(this)),
      m_titleBarLayout(new QHBoxLayout(m_titleBar))
{
    m_titleBar->setObjectName("TitleBar");
    m_titleBar->setFixedHeight(28);
    m_icon->setObjectName("Icon");
    m_body->setObjectName("Body");
    m_titleBarLayout->setContentsMargins(0, 0, 0, 0);
    m_titleBarLayout->setSpacing(8);
    m_titleBarLayout->addWidget(m_icon);
    m_titleBarLayout->addWidget(m_title);
    // Keeps icon and title at the left; widgets appended later land at the right edge.
    m_titleBarLayout->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_body);
    if (icon_path.isEmpty()) {
        m_icon->hide();
    } else {
        m_icon->setFixedSize(12, 12);
        // Keeps proportions, so a 24x12 image becomes 12x6.
        m_icon->setPixmap(QPixmap(icon_path).scaled(12, 12, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}
