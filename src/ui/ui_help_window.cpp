#include "ui_help_window.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

ui_help_window_t::ui_help_window_t(QWidget* parent)
    : ui_dialog_base_t("Tarvex User Guide", parent), m_browser(new QTextBrowser(this))
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    m_browser->setObjectName("HelpBrowser");
    m_browser->setOpenExternalLinks(true);
    // Links in a colour that reads on the dark background (the default blue does not).
    m_browser->document()->setDefaultStyleSheet("a { color: #5aa9ff; }");
    m_browser->setSource(QUrl("qrc:/help/user_guide.html"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_browser);
    resize(720, 600);
}
