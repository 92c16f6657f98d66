#include "main_startup.h"

#include <QFile>
#include <QFont>
#include <QIcon>
#include <QStringList>
#include <QStyleFactory>
#include <QtDebug>
#include <clocale>
#include <cstdlib>

#include "com_main.h"
#include "dp_main.h"
#include "lib_memory.h"
#include "plib_meta_types.h"
#include "ui_application.h"
#include "ui_main_window.h"
#include "vm_undo.h"
#include "vm_main.h"

// The resources live in a static library: register them explicitly so the linker keeps them.
static void init_resources()
{
    Q_INIT_RESOURCE(resources);
}

void main_startup_t::_set_environment()
{
    qputenv("QT_DBL_CLICK_DIST", "25");
    qputenv("QT_DBL_TAP_DIST", "25");
}

QString main_startup_t::_read_style_sheet()
{
    const QStringList files = {":/qss/windows_ui.qss"};
    QString sheet;
    for (const QString& name : files) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            sheet += QString::fromUtf8(file.readAll());
    }
    return sheet;
}

void main_startup_t::_apply_look()
{
    qApp->setStyleSheet(_read_style_sheet());
    // The sheet's font is a Windows system font: map it to what the desktop has.
    QFont::insertSubstitutions("Microsoft YaHei", {"Noto Sans CJK SC", "WenQuanYi Micro Hei", "Noto Sans",
                                                   "DejaVu Sans", "Liberation Sans"});
    // The bit pattern editor's Windows font: fixed-pitch stand-ins keep its guide lines.
    QFont::insertSubstitutions("Consolas", {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Monospace"});
    QFont font("Microsoft YaHei");
    font.setItalic(false);
    QApplication::setFont(font);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setWindowIcon(QIcon(":/image/Title.ico"));
}

int main_startup_t::run(int& argc, char** argv,
                        const std::function<void(QMainWindow*)>& before_exec)
{
    qDebug("> app started...\n");
    lib_memory_t::return_large_frees();
    _set_environment();
    ui_application_t app(argc, argv);
    init_resources();
    // The library's text-to-number conversions assume the C decimal point.
    std::setlocale(LC_NUMERIC, "C");
    plib_meta_types_t::register_all();
    _apply_look();

    int code = 0;
    {
        ui_main_window_t window;
        window.resize(1100, 700);
        window.show();
        dp_main_t::start_thread();
        com_main_t::start_thread();
        vm_main_t::instance()->connect_worker();
        vm_main_t::instance()->preset();
        window.undo()->reset();  // the first screen is where undo starts
        // A file handed over by the desktop (double click, "Open with") is recalled as
        // File > Recall... would; the program takes no other argument.
        if (argc > 1)
            vm_main_t::instance()->recall_app_state_from(QString::fromLocal8Bit(argv[1]));
        if (before_exec)
            before_exec(&window);
        else
            window.offer_last_session();  // the program itself: a test decides for itself
        code = app.exec();
    }
    dp_main_t::stop_thread();
    com_main_t::stop_thread();
    return code;
}
