/*
 * Shows the program's name and version, and on request its open-source acknowledgement. The link
 * calls open_source_pdf, which hands the file found by find_pdf to the desktop and falls back to a
 * window with the built-in text. The lookup runs anew on each click, so a PDF added while the
 * dialog is open is found.
 */
#include "ui_dialog_about.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ui_push_button.h"

namespace {
const char* const PDF_NAME = "Open-source.pdf";
}

ui_dialog_about_t::ui_dialog_about_t(QWidget* parent)
    : ui_dialog_base_t("About", parent), m_link(new QLabel)
{
    setFixedSize(288, 216);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* logo = new QPushButton(QIcon(":/image/Title.ico"), "Tarvex");
    logo->setObjectName("LogoBtn");
    logo->setFlat(true);
    logo->setIconSize(QSize(64, 64));
    logo->setFixedHeight(80);
    // The button serves only as a picture with a caption; without mouse events it cannot be
    // pressed or show a hover effect.
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    // QT_VERSION_STR is the version of the Qt headers at build time, which can differ from the Qt
    // library loaded at run time.
    auto* info = new QLabel(QString("  Version: V2.0.0.4R2\n  Built with Qt %1").arg(QT_VERSION_STR));
    info->setObjectName("Info");
    m_link->setTextFormat(Qt::RichText);
    m_link->setStyleSheet("color: white;background-color: transparent;");
    // The href is no real address. QLabel opens no links by itself unless told to, so a click only
    // emits linkActivated.
    m_link->setText("<a href=\"open-source\" style=\"color: white;\">Open Source Acknowledge</a>");
    connect(m_link, &QLabel::linkActivated, this, &ui_dialog_about_t::open_source_pdf);
    auto* close = new ui_push_button_t("Close");
    close->setFixedWidth(64);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(logo);
    layout->addWidget(info);
    layout->addSpacing(2);
    layout->addWidget(m_link);
    layout->addStretch(1);
    layout->addWidget(close, 0, Qt::AlignRight);
}

QString ui_dialog_about_t::find_pdf()
{
    for (const QString& dir : {QCoreApplication::applicationDirPath(), QDir::currentPath()}) {
        // The first folder that holds the file wins, and isFile passes over a directory of that
        // name. The result is an absolute path, or an empty string when neither folder has it.
        const QFileInfo pdf(QDir(dir).filePath(PDF_NAME));
        if (pdf.isFile())
            return pdf.absoluteFilePath();
    }
    return QString();
}

QString ui_dialog_about_t::acknowledgement_html()
{
    // Kept in the code so that it needs no file on disk. Nothing derives the list from the build,
    // so it must be edited by hand when a library comes or goes.
    return "<h3>Open source in Tarvex</h3>"
           "<p>Tarvex is built on these open-source libraries:</p>"
           "<ul>"
           "<li><b>Qt 5</b> (Core, Gui, Widgets, Svg), The Qt Company and contributors, under the GNU Lesser "
           "General Public License version 3.</li>"
           "<li><b>The GNU C++ standard library</b> (libstdc++), under the GNU General Public License version 3 "
           "with the GCC Runtime Library Exception.</li>"
           "</ul>"
           "<p>Its tests use <b>GoogleTest</b> (BSD 3-Clause licence); its benchmark compares against "
           "<b>FFTW 3</b> (GNU General Public License version 2 or later), which the program itself does not "
           "contain.</p>";
}

void ui_dialog_about_t::open_source_pdf(const QString&)
{
    const QString pdf = find_pdf();
    // openUrl is tried only with a path in hand, and its false result leads to the same fallback
    // as a missing file.
    if (!pdf.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(pdf)))
        return;
    // No PDF, or nothing on this desktop opens one: show the text here instead.
    auto* viewer = new ui_dialog_base_t("Open Source Acknowledge", this);
    // Each fallback makes a new window, so closing must delete it; otherwise they would pile up as
    // children of this dialog until it goes. show returns at once, which is why the window cannot
    // be a local variable.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    auto* text = new QTextBrowser(viewer);
    text->setObjectName("Acknowledgement");
    text->setHtml(acknowledgement_html());
    auto* layout = new QVBoxLayout(viewer);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(text);
    viewer->resize(480, 320);
    viewer->show();
}
