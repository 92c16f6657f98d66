// A run's outputs as a bench script meets them: all replaced or none, whatever stops the
// run, and input files that are not what they should be named as what they are.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QTimer>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct run_t {
    int code = -1;
    QString err;
};

run_t run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

run_t run_cli(const QStringList& args)
{
    return run(TARVEX_CLI_PATH, args);
}

// Returns void because ASSERT_TRUE needs a plain return; a failed open ends this helper alone and
// the calling test goes on.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so a missing output fails the caller's comparison
// instead of needing a check of its own.
QByteArray read_all(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The old set, so that a run that fails can be seen to have left it.
const QStringList OLD_SET = {"w.ARB", "w.csv", "w.json"};

void put_old_set(const QDir& dir)
{
    // Each file holds its own name, for example "old w.csv" in w.csv, so files swapped by a run
    // would be noticed as well as rewritten ones.
    for (const QString& name : OLD_SET)
        write(dir.filePath(name), "old " + name.toUtf8());
}

void expect_old_set(const QDir& dir)
{
    // Hidden files are listed because the program's temporaries start with a dot. The sort is
    // case-sensitive, which puts w.ARB before w.csv and w.json, the order OLD_SET has.
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    EXPECT_EQ(names, OLD_SET);  // no temporary left beside them
    for (const QString& name : OLD_SET)
        EXPECT_EQ(read_all(dir.filePath(name)), "old " + name.toUtf8()) << name.toStdString();
}

QStringList outputs(const QDir& dir, const QStringList& sets = {})
{
    QStringList args;
    for (const QString& s : sets)
        args << "--set" << s;
    return args << "--output" << dir.filePath("w.ARB") << "--spectrum" << dir.filePath("w.csv") << "--report"
                << dir.filePath("w.json");
}

}  // namespace

TEST(cli_outputs, a_signal_while_writing_leaves_the_old_set)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    put_old_set(dir);
    // 3.2 M samples: a spectrum table of about 70 MB, long enough to be caught writing.
    const QStringList sets = {"m_symbolLength=100000", "m_oversampling=32"};
    // The expected codes follow the shell's rule of 128 plus the signal number: SIGTERM is 15,
    // giving 143, and SIGINT is 2, giving 130.
    for (const auto& [signal, code] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
        QProcess p;
        p.start(TARVEX_CLI_PATH, outputs(dir, sets));
        ASSERT_TRUE(p.waitForStarted());
        // Until a temporary is there: the run is in its writing (the folder says when it changes).
        QFileSystemWatcher watcher({dir.path()});
        QEventLoop changed;
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &changed, &QEventLoop::quit);
        QElapsedTimer waited;
        waited.start();
        // The folder is looked at before each wait, because a temporary made before the watcher
        // was set up gives no notification. The loop also ends after 60 s or when the program
        // exits, and the check of its state below tells the last case apart.
        while (dir.entryList({".*.tarvex-*"}, QDir::Files | QDir::Hidden).isEmpty() && waited.elapsed() < 60000 &&
               p.state() == QProcess::Running) {
            // A timer left over from an earlier turn may end a later wait early; that costs only
            // one more look at the folder.
            QTimer::singleShot(1000, &changed, &QEventLoop::quit);  // at the latest
            changed.exec();
        }
        ASSERT_EQ(p.state(), QProcess::Running) << "the run ended before it could be interrupted";
        ::kill(static_cast<pid_t>(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(30000));
        // A process killed by the signal itself would show as CrashExit, so this asks that the
        // program handles the signal and exits with a code of its own.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), code);
        expect_old_set(dir);
    }
    // Left alone, the same run replaces the whole set.
    EXPECT_EQ(run_cli(outputs(dir, {"m_symbolLength=1000"})).code, 0);
    EXPECT_TRUE(read_all(dir.filePath("w.ARB")).startsWith("FileType,IQ,"));
    EXPECT_TRUE(read_all(dir.filePath("w.csv")).startsWith("frequency_hz,level_db\n"));
}

TEST(cli_outputs, a_full_disk_says_so_and_leaves_the_old_set)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    QTemporaryDir tmp;
    const QString mnt = tmp.filePath("small");
    QDir().mkpath(mnt);
    // In a mount namespace of its own: a 256 KiB file system, the old set on it, then a run
    // whose outputs cannot fit.
    const QString script = QString("mount -t tmpfs -o size=256k tarvex-full '%1' || exit 77; cd '%1'; "
                                   "for f in w.ARB w.csv w.json; do printf 'old %s' \"$f\" > \"$f\"; done; "
                                   "'%2' --set m_symbolLength=20000 --output w.ARB --spectrum w.csv --report w.json; "
                                   "echo \"exit=$?\" >&2; ls -A; for f in w.ARB w.csv w.json; do cat \"$f\"; echo; done")
                               .arg(mnt, TARVEX_CLI_PATH);
    QProcess p;
    // The mount is visible only in the namespace unshare makes and goes away with its last
    // process, so nothing needs unmounting before tmp is removed.
    p.start("unshare", {"-m", "--propagation", "private", "sh", "-c", script});
    ASSERT_TRUE(p.waitForFinished(60000));
    // 77 comes from the script's own exit after a failed mount. The program's code cannot be read
    // here, since the shell goes on to list and print the files; it arrives as the "exit=" text on
    // standard error.
    if (p.exitCode() == 77)
        GTEST_SKIP() << "no tmpfs could be mounted here";
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(err.contains("No space left on device")) << err.toStdString();
    EXPECT_TRUE(err.contains("exit=1")) << err.toStdString();
    // ls -A also shows dot files, so a temporary left behind would appear among the names. The
    // contents follow, each ended by the script's echo because printf wrote no newline.
    EXPECT_EQ(out, "w.ARB\nw.csv\nw.json\nold w.ARB\nold w.csv\nold w.json\n");
}

TEST(cli_outputs, inputs_that_are_not_state_files_are_named_as_what_they_are)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    // Opening a FIFO for reading normally blocks until someone opens it for writing, which nobody
    // does here, so the program has to recognise it before an ordinary open.
    ASSERT_EQ(::mkfifo(dir.filePath("fifo.ini").toLocal8Bit().constData(), 0600), 0);
    dir.mkdir("folder.ini");
    // A waveform file whose fields cannot all be read.
    const QByteArray head = "FileType,IQ,Version,2.0,FileName,x.ARB,DataSourceType,PN9,SymbolLength,200,";
    write(dir.filePath("qam.ARB"), head + "ModulationType,9999QAM,DataLength,0,IQData,");
    // SymbolLength comes twice, 200 in head and then a value beyond 32 bits, and the warning must
    // quote the later one. The misspelt ModulatonType is reported and passed over, and the run
    // still succeeds with code 0.
    write(dir.filePath("huge.ARB"), head + "ModulationType,QPSK,SymbolLength,99999999999,ModulatonType,8PSK,IQData,");
    // A sparse file beyond any state file's size.
    {
        QFile big(dir.filePath("sparse.ini"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // 1 << 31 is 2147483648, the size the message must quote; the qint64 keeps the shift from
        // overflowing an int. Resizing writes no data, so on a file system with sparse files it
        // takes almost no space.
        ASSERT_TRUE(big.resize(qint64(1) << 31));
    }
    const struct {
        const char* state;
        int code;
        QStringList says;
    } rows[] = {
        {"fifo.ini", 1, {"fifo.ini: it is a FIFO"}},
        {"folder.ini", 1, {"folder.ini: it is a directory"}},
        {"none.ini", 1, {"none.ini: no such file"}},
        {"qam.ARB", 1, {"ModulationType,9999QAM cannot be read", "The settings are unchanged"}},
        {"huge.ARB", 0, {"SymbolLength=99999999999 taken as ", "fields it does not know, not taken: ModulatonType"}},
        {"sparse.ini", 1, {"sparse.ini is too large to be a Tarvex state file: 2147483648 bytes, at most "}},
    };
    for (const auto& r : rows) {
        const run_t got = run_cli({"--state", dir.filePath(r.state), "--output", dir.filePath("out.ARB")});
        EXPECT_EQ(got.code, r.code) << r.state << ": " << got.err.toStdString();
        for (const QString& s : r.says)
            EXPECT_TRUE(got.err.contains(s)) << r.state << ": " << got.err.toStdString();
    }
    // Bad usage, not a failed download.
    const run_t empty = run_cli({"--download", "", "--output", dir.filePath("e.ARB")});
    // Code 2 marks a command line that is wrong, where the rows above expect 1 for an input that
    // cannot be used.
    EXPECT_EQ(empty.code, 2);
    EXPECT_TRUE(empty.err.contains("--download needs a resource")) << empty.err.toStdString();
}

TEST(cli_outputs, the_usage_and_the_manual_page_name_every_option)
{
    QProcess p;
    p.start(TARVEX_CLI_PATH, {"--help"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString usage = out.section("\n\n", 0, 0);  // the usage lines, before the first blank one
    const QByteArray man = read_all(QString(TARVEX_SOURCE_DIR) + "/docs/man/tarvex-cli.1");
    const QByteArray synopsis = man.mid(man.indexOf(".SH SYNOPSIS"), man.indexOf(".SH DESCRIPTION") - man.indexOf(".SH SYNOPSIS"));
    for (const char* option : {"--state", "--set", "--strict", "--output", "--spectrum", "--report", "--download",
                               "--timeout", "--list", "--discover", "--help"}) {
        EXPECT_TRUE(usage.contains(option)) << option;
        EXPECT_TRUE(out.count(option) >= 2) << option << ": described below the usage too";
        // The page's roff source writes a hyphen as \-, so \-\-state has to become --state before
        // the search.
        EXPECT_TRUE(QString::fromUtf8(synopsis).replace("\\-", "-").contains(option)) << option;
    }
    for (const char* variable : {"TARVEX_FFT_ISA", "TARVEX_HUGE_PAGES", "TARVEX_VISA_LIBRARY", "TARVEX_VISA_RESOURCES"})
        EXPECT_TRUE(man.contains(variable)) << variable;
}

TEST(cli_outputs, a_misspelt_environment_variable_is_named)
{
    QTemporaryDir tmp;
    for (const auto& [name, value, says] :
         {std::tuple{"TARVEX_FFT_ISA", "bogus", "TARVEX_FFT_ISA=bogus is ignored (valid: scalar, sse2, avx2)"},
          std::tuple{"TARVEX_HUGE_PAGES", "yes", "TARVEX_HUGE_PAGES=yes is ignored"}}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(name, value);
        p.setProcessEnvironment(env);
        // Large enough for the big arrays' page advice to be asked for.
        p.start(TARVEX_CLI_PATH, {"--set", "m_symbolLength=100000", "--set", "m_oversampling=32", "--output",
                                  tmp.filePath("e.ARB")});
        ASSERT_TRUE(p.waitForFinished(60000));
        // A bad value is reported but is not an error: the run goes on and succeeds.
        EXPECT_EQ(p.exitCode(), 0);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(says)) << err.toStdString();
        EXPECT_EQ(err.count(says), 1) << "said once";
    }
}
