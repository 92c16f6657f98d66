// import tarvex: the Tarvex designer for Python test scripts. Settings go through the same
// rules as the window and the command line, samples come back as numpy arrays, and the GIL
// is released while a design computes or a download runs.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "lib_common.h"
#include "lib_fourier_transform.h"
#include "plib_meta_types.h"
#include "py_design.h"
#include "vm_instruments.h"
#include "vm_export.h"
#include "vm_export_profile.h"
#include "vm_file_util.h"
#include "vm_state_file.h"
#include "lib_report.h"
#include <chrono>
#include <future>
#include <iostream>
#include <mutex>
#include <vector>

namespace py = pybind11;

namespace {

// Carries a failed download to Python, where it is registered as InstrumentError under
// RuntimeError, so that a script can catch it apart from a bad argument or an unreadable file.
struct instrument_error_t : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// For exception types without a pybind11 class of their own, such as OSError: sets Python's error
// and throws the C++ exception that picks it up. The caller must hold the GIL.
[[noreturn]] void raise(PyObject* type, const std::string& message)
{
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

// Set once when the module is initialised. As a plain pointer it has no destructor that would
// touch the interpreter at process exit.
PyObject* g_clamp_warning = nullptr;

// Holds a design's lock for one use; waits for it without the GIL, so that the thread
// computing (which holds the lock, not the GIL) can finish.
class design_lock_t {
public:
    // The attempt without waiting keeps the GIL in the common case of a free lock. Otherwise the
    // GIL is given up for the wait and taken back with the lock already held. That cannot deadlock
    // as long as nobody waits for the lock with the GIL in hand, which holds here and in compute's
    // binding. The mutex is not recursive, so a thread must not hold two of these for the same
    // design.
    explicit design_lock_t(const py_design_t& d) : m_lock(d.lock(), std::try_to_lock)
    {
        if (!m_lock.owns_lock()) {
            py::gil_scoped_release release;
            m_lock.lock();
        }
    }

private:
    std::unique_lock<std::mutex> m_lock;
};

// numpy's bool_ is neither a Python bool nor registered as a numbers.Integral, so without this
// test text_of would refuse it with a TypeError.
bool is_numpy_bool(const py::handle& value)
{
    const py::module_ numpy = py::module_::import("numpy");
    return py::isinstance(value, numpy.attr("bool_"));
}

// The value as the command line would be given it: bools as true/false, numbers in full.
// numpy scalars count as the Python numbers they stand for.
std::string text_of(const py::handle& value, const std::string& name)
{
    // Bools come before the numbers, because Python's bool is itself an Integral and would be
    // caught by the next branch.
    if (py::isinstance<py::bool_>(value) || is_numpy_bool(value))
        return PyObject_IsTrue(value.ptr()) == 1 ? "true" : "false";
    const py::module_ numbers = py::module_::import("numbers");
    // Converted to a Python int before repr, because numpy's own repr may name the type, as in
    // np.int64(5). No C++ integer lies in between, so a large value keeps all its digits.
    if (py::isinstance(value, numbers.attr("Integral")))
        return py::repr(py::int_(py::reinterpret_borrow<py::object>(value))).cast<std::string>();
    if (py::isinstance(value, numbers.attr("Real"))) {
        // A whole float (symbol_rate=1e6) reads as the integer it is, for the integer keys too.
        const double v = py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>();
        // The bound is 2 to the power of 53, below which a double holds whole numbers exactly and
        // the cast cannot overflow. So 1e6 goes out as "1000000", while 0.22 differs from its
        // floor and goes out by repr as "0.22", which reads back as the same double. Infinity and
        // NaN fail isfinite and take the repr path too.
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.007199254740992e15)
            return std::to_string(static_cast<long long>(v));
        return py::repr(py::float_(v)).cast<std::string>();
    }
    if (py::isinstance<py::str>(value))
        return value.cast<std::string>();
    throw py::type_error(name + " takes a number, a bool or a string, not " +
                         py::str(value.get_type().attr("__name__")).cast<std::string>());
}

// Applies settings in the order given under the design's lock; the notes of values the
// rules changed are given as ClampWarning once the lock is let go (a warning filter may
// run Python code that uses the design).
void apply(py_design_t& d, const py::kwargs& settings)
{
    // Read ahead of the loop, so that strict holds for the whole call wherever it stands among the
    // arguments. The loop skips it, since it is not a design key.
    bool strict = false;
    std::vector<std::string> notes;
    {
        // Held over the whole run of settings, so that another thread's use of the design falls
        // before or after the batch and not in its middle.
        const design_lock_t held(d);
        if (settings.contains("strict"))
            strict = PyObject_IsTrue(settings["strict"].ptr()) == 1;
        for (const auto& item : settings) {  // in the order given
            const std::string name = item.first.cast<std::string>();
            if (name == "strict")
                continue;
            std::string error;
            std::string taken;
            // A refused setting ends the run with an exception: the settings before it stay
            // applied, those after it are not tried, and the notes collected so far are not
            // issued.
            switch (d.set(name, text_of(item.second, name), error, taken, strict)) {
            case py_design_t::UNKNOWN_KEY:
                throw py::key_error(error);
            case py_design_t::BAD_VALUE:
                throw py::value_error(error);
            case py_design_t::NONE:
                break;
            }
            if (!taken.empty())
                notes.push_back(taken);
        }
    }
    // PyErr_WarnEx returns nonzero when a warning filter turns the warning into an error. That
    // error goes on to the caller, but the settings are already in place by then.
    for (const std::string& note : notes)
        if (PyErr_WarnEx(g_clamp_warning, note.c_str(), 1) != 0)
            throw py::error_already_set();
}

py::object python_value(const QVariant& v)
{
    // The type stored in the QVariant decides the Python type, so an integer key comes back as int
    // and not as float. Types without a case, strings among them, come back as text.
    switch (v.type()) {
    case QVariant::Bool: return py::bool_(v.toBool());
    case QVariant::Int: return py::int_(v.toInt());
    case QVariant::UInt: return py::int_(v.toUInt());
    case QVariant::LongLong: return py::int_(v.toLongLong());
    case QVariant::ULongLong: return py::int_(v.toULongLong());
    case QVariant::Double: return py::float_(v.toDouble());
    default: return py::str(v.toString().toStdString());
    }
}

py::dict settings_of(const py_design_t& d)
{
    // The values are copied under the lock and turned into Python objects after it is let go,
    // which keeps the lock short. Values and keys are paired by index, so keys() must give the
    // same order in both loops.
    std::vector<QVariant> values;
    {
        const design_lock_t held(d);
        for (const QString& key : vm_design_t::keys())
            values.push_back(d.design().value(key));
    }
    py::dict out;
    const QStringList keys = vm_design_t::keys();
    for (int i = 0; i < keys.size(); ++i)
        out[py::str(keys[i].toStdString())] = python_value(values[static_cast<size_t>(i)]);
    return out;
}

// The settings that differ from the preset, as keyword arguments that make the design again.
std::string repr_of(const py_design_t& d)
{
    // Built from a fresh design at the first repr and reused afterwards. It is allocated and not
    // deleted, because a static py::dict would be destroyed at process exit, when the interpreter
    // may be gone.
    static const py::dict* preset = new py::dict(settings_of(py_design_t()));  // kept for the process
    const py::dict now = settings_of(d);
    std::string out = "tarvex.Design(";
    bool first = true;
    for (const QString& key : vm_design_t::keys()) {
        const py::str k(key.toStdString());
        // A key is printed when it can be set and its value differs from the preset's, so an
        // untouched design prints as "tarvex.Design()". The text follows the order of keys(), not
        // the order in which the settings were made.
        if (!vm_design_t::is_settable(key) || now[k].equal((*preset)[k]))
            continue;
        out += (first ? "" : ", ") + key.toStdString() + "=" + py::repr(now[k]).cast<std::string>();
        first = false;
    }
    return out + ")";
}

// A path as the file system's bytes: str (with the file system's encoding), bytes or os.PathLike.
std::string path_of(const py::object& path)
{
    // os.fsencode decides what counts as a path: it raises TypeError for other types, and a str
    // that Python decoded from a file name that is not UTF-8 gets its original bytes back.
    const py::bytes native = py::module_::import("os").attr("fsencode")(path);
    return native.cast<std::string>();
}

// The reverse of path_of, for messages and the check of the ending. Files are opened by the bytes,
// since decoding may lose some of a name that is not valid text.
std::string path_text(const std::string& native)
{
    return QFile::decodeName(QByteArray::fromStdString(native)).toStdString();
}

// The samples without a copy: the array keeps its result alive.
py::array samples_of(const py::object& self)
{
    const py_result_t& r = self.cast<const py_result_t&>();
    const lib_iq_data_arr_t& s = r.samples();
    // With self as the base, numpy refers to the result's buffer and holds a reference to the
    // Result; without a base pybind11 would copy the samples.
    py::array_t<std::complex<double>> a({static_cast<py::ssize_t>(s.size())}, {sizeof(std::complex<double>)},
                                        s.data(), self);
    // The array shares memory that the result treats as constant: an assignment from Python would
    // change the samples that later file writes and other arrays read.
    py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return std::move(a);
}

// The design's markers, one byte a sample (channel m in bit m); zeros without a structure.
py::array markers_of(const py::object& self)
{
    const py_result_t& r = self.cast<const py_result_t&>();
    const lib_frame_layout_t* layout = r.design().model().m_signalFigures.frame.get();
    if (layout == nullptr || layout->markers.empty())
        return py::array_t<uint8_t>(static_cast<py::ssize_t>(r.samples().size()));
    // The marker bytes belong to the result's model, so they are shared on the same terms as in
    // samples_of, with self as the owner and writing switched off.
    py::array_t<uint8_t> a({static_cast<py::ssize_t>(layout->markers.size())}, {sizeof(uint8_t)},
                           layout->markers.data(), self);
    py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return std::move(a);
}

// The slots, bursts and fields of a structured design with their start and length.
py::list fields_of(const py_result_t& r)
{
    py::list out;
    const lib_frame_layout_t* layout = r.design().model().m_signalFigures.frame.get();
    // A design without a frame layout, such as a continuous loop, gives an empty list and not an
    // error.
    if (layout == nullptr)
        return out;
    int bursts = 0;
    for (const lib_frame_span_t& s : layout->spans) {
        // Counts the bursts met so far. The count is 1 from the first burst until the second one
        // appears, which is how the test further down limits the bits to the first burst's fields.
        // It relies on the spans listing a burst ahead of its fields.
        bursts += s.kind == "burst" ? 1 : 0;
        py::dict d;
        d["kind"] = s.kind;
        d["name"] = s.label;
        // Frame and slot are counted from 0 in the layout and from 1 in Python, so frame 0 is
        // shown as 1. The start is passed on as stored.
        d["frame"] = s.frame + 1;
        d["slot"] = s.slot + 1;
        d["start"] = s.start;
        d["length"] = s.count;
        if (s.kind == "burst") {
            d["useful_start"] = s.useful_start;
            d["useful_length"] = s.useful_count;
        }
        // The bits are found by comparing the field's label with the names in first_bits; a field
        // without an entry there gets no "bits" key. The bytes object is a copy and does not
        // depend on the result's lifetime.
        if (s.kind == "field" && bursts == 1)
            for (const auto& [name, bits] : layout->first_bits)
                if (name == s.label)
                    d["bits"] = py::bytes(reinterpret_cast<const char*>(bits.data()), bits.size());
        out.append(d);
    }
    return out;
}

py::array_t<double> spectrum_hz(const py_result_t& r)
{
    const size_t n = r.spectrum().size();
    py::array_t<double> f(static_cast<py::ssize_t>(n));
    auto w = f.mutable_unchecked<1>();
    // Index k here and in spectrum_db means the same spectrum line, so the two arrays have equal
    // length and can be plotted against each other. Unlike the samples, both are new arrays at
    // each access.
    for (size_t k = 0; k < n; ++k)
        w(static_cast<py::ssize_t>(k)) = lib_fourier_transform_t::shifted_bin_frequency(k, n, r.sample_rate());
    return f;
}

py::array_t<double> spectrum_db(const py_result_t& r)
{
    const size_t n = r.spectrum().size();
    py::array_t<double> db(static_cast<py::ssize_t>(n));
    auto w = db.mutable_unchecked<1>();
    for (size_t k = 0; k < n; ++k)
        w(static_cast<py::ssize_t>(k)) = lib_common_t::get_cplx_db(r.spectrum()[k]);
    return db;
}

// Takes the payload from one of three sources: a Result written as a profile says, a Result as a
// waveform file, or a path whose bytes are sent as they are. Arguments are checked and the payload
// is built here with the GIL held; a second thread does the sending while this one watches for
// signals.
std::string download(const std::string& resource, const py::object& what, uint32_t timeout_ms,
                     const py::object& profile)
{
    QByteArray payload;
    vm_export_profile_t p;
    QMap<QString, QString> values;
    const bool with_profile = !profile.is_none();
    if (with_profile) {
        QString error;
        // A profile needs the design's model to build its payload from, and a path offers none.
        if (!py::isinstance<py_result_t>(what))
            throw py::value_error("a profile says how a Result is sent: give a Result, not a file");
        if (!vm_export_profiles_t::find(QString::fromStdString(profile.cast<std::string>()), p, error))
            throw py::value_error(error.toStdString());
        if (!vm_export_t::download_payload(what.cast<const py_result_t&>().design().model(), p, payload, values, error))
            throw py::value_error(error.toStdString());
    } else if (py::isinstance<py_result_t>(what)) {
        payload = what.cast<const py_result_t&>().design().model().build_waveform_file("CurrentSettings");
    } else {
        const QString path = QFile::decodeName(QByteArray::fromStdString(path_of(what)));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            raise(PyExc_OSError, "cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
        payload = file.readAll();
    }
    // On a thread of its own, so that this one can notice Ctrl-C: the download is then given
    // up within a wait's slice and KeyboardInterrupt raised.
    std::atomic<bool> cancel{false};
    // The job borrows these locals by reference, so it must end before this function is left. Both
    // ways out ensure that: the loop breaks when the job is ready, and the interrupt branch waits
    // for it. The job runs without the GIL and therefore must not touch Python objects.
    auto job = std::async(std::launch::async, [&payload, &resource, timeout_ms, &cancel, &p, &values, with_profile] {
        return vm_instruments_t::download(payload, QString::fromStdString(resource), timeout_ms, &cancel,
                                          with_profile ? &p.commands : nullptr, values);
    });
    for (;;) {
        {
            // The GIL is free during the wait, so other Python threads go on, and it is back at
            // the end of the block, as PyErr_CheckSignals needs it. A signal is noticed after
            // about 50 ms.
            py::gil_scoped_release release;
            if (job.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready)
                break;
        }
        // Nonzero when a signal handler raised, as Ctrl-C does with KeyboardInterrupt. Python runs
        // signal handlers in its main thread alone, so a download started from another thread is
        // not interrupted this way.
        if (PyErr_CheckSignals() != 0) {
            cancel = true;
            {
                py::gil_scoped_release release;
                // The job may still be reading the payload and the cancel flag, so the exception
                // has to wait until it has ended. Python keeps the pending error with this thread
                // while the GIL is released.
                job.wait();
            }
            throw py::error_already_set();
        }
    }
    // If the job threw a C++ exception, get throws it again here, in the thread that holds the
    // GIL.
    const vm_download_result_t r = job.get();
    if (!r.ok)
        throw instrument_error_t(
            (r.resource + ": " + (r.connected ? "download failed: " : "cannot connect: ") + r.reason).toStdString());
    return r.idn.toStdString();
}

}  // namespace

PYBIND11_MODULE(tarvex, m)
{
    // Done first, as in the programs' own start, before a script can make a design.
    plib_meta_types_t::register_all();
    // Engine diagnostics go to standard error: a script's standard output may be its data.
    lib_report_t::set_stream(&std::cerr);
    m.doc() = "Tarvex: digitally modulated baseband I/Q waveforms for signal generators.\n\n"
              "A Design starts from the preset; settings are state-file keys (m_symbolLength, ...) or\n"
              "aliases (modulation='64QAM', filter='Root Cosine', alpha=0.22, symbols, symbol_rate,\n"
              "oversampling, data_source='PN15', gray, seed, crest_target, ...), applied in the order\n"
              "given through the same rules as the window and tarvex-cli --set. compute() returns a\n"
              "Result with the samples as a numpy complex128 array, the spectrum, the figures of\n"
              "--report and write() for every output format of tarvex-cli.";
    py::register_exception<instrument_error_t>(m, "InstrumentError", PyExc_RuntimeError);
    // Made through the C API because it is a warning category, not a C++ exception that pybind11
    // could translate. The module takes a reference of its own below, so the pointer stays valid
    // even if a script deletes the attribute.
    g_clamp_warning = PyErr_NewExceptionWithDoc(
        "tarvex.ClampWarning", "A setting was taken as another value than the one given (clamped into its range).",
        PyExc_UserWarning, nullptr);
    m.add_object("ClampWarning", py::handle(g_clamp_warning));

    // No constructor is bound, so a script gets a Result from compute() and cannot make an empty
    // one.
    py::class_<py_result_t>(m, "Result", "A computed waveform; it never changes after compute() returned it.")
        .def_property_readonly("samples", &samples_of,
                               "The samples, numpy complex128 (read-only, shares the result's memory).")
        .def_property_readonly("spectrum_hz", &spectrum_hz, "Frequency of each spectrum line (Hz), zero in the middle.")
        .def_property_readonly("spectrum_db", &spectrum_db,
                               "Level of each spectrum line in dB relative to the strongest line.")
        .def_property_readonly("sample_rate", &py_result_t::sample_rate, "Sample rate (Hz).")
        .def_property_readonly("markers", &markers_of,
                               "The four marker channels, numpy uint8, one a sample: channel m (1 to 4) in bit\n"
                               "m-1 (zeros for a design without markers).")
        .def_property_readonly("fields", &fields_of,
                               "The slots, bursts and fields of a structured design: dicts with kind, name, frame,\n"
                               "slot, start and length in samples (a burst's useful part too; the first burst's\n"
                               "fields their bits, CRC included, one byte a bit). Empty for a continuous loop.")
        .def_property_readonly(
            "figures",
            [](const py_result_t& r) {
                // A pointer is enough, because the string is cached inside the result and stays
                // where it is. The JSON text is parsed at each access, so a script gets a new dict
                // every time and its changes do not reach the cached figures.
                const std::string* json = nullptr;
                {
                    py::gil_scoped_release release;  // the first use computes them
                    json = &r.figures_json();
                }
                return py::module_::import("json").attr("loads")(*json);
            },
            "The quality figures as tarvex-cli --report writes them (dict; computed once).")
        .def_property_readonly(
            "seed",
            [](const py_result_t& r) -> py::object {
                // Zero would mislead as a number: passed back as seed= it asks for a seed from the
                // clock, not for a repeat.
                if (r.seed_used() == 0)
                    return py::none();
                return py::int_(r.seed_used());
            },
            "The seed the random parts were drawn from (the clock's when m_randomSeed is 0): set it\n"
            "as seed= to repeat the run. None when the design draws no random numbers.")
        .def_property_readonly("header", &py_result_t::header, "The waveform file header (text).")
        .def("__repr__",
             [](const py_result_t& r) {
                 return "<tarvex.Result " + r.design().model().get_modulation_name().toStdString() + ", " +
                        std::to_string(r.samples().size()) + " samples at " +
                        py::repr(py::float_(r.sample_rate())).cast<std::string>() + " Hz>";
             })
        .def(
            "write",
            [](const py_result_t& r, const py::object& path, const py::object& profile, const py::object& markers) {
                // The path, the profile name and the markers become C++ values first, since the
                // writing below runs without the GIL and may not use Python objects.
                const std::string p = path_of(path);
                if (!markers.is_none() && profile.is_none())
                    throw py::value_error("markers are written as a profile says: give profile too");
                if (!profile.is_none()) {
                    const std::string name = profile.cast<std::string>();
                    std::vector<uint8_t> marks;
                    if (!markers.is_none()) {
                        // ensure gives an empty handle when the conversion fails and does not
                        // throw, so that is tested before the shape. The c_style flag makes the
                        // bytes contiguous, which the copy by pointer range below needs.
                        const auto a = py::array_t<uint8_t, py::array::c_style | py::array::forcecast>::ensure(markers);
                        if (!a || a.ndim() != 1 || static_cast<size_t>(a.size()) != r.samples().size())
                            throw py::value_error("markers must be one byte a sample of the loop (" +
                                                  std::to_string(r.samples().size()) + " of them), channel m in bit m");
                        marks.assign(a.data(), a.data() + a.size());
                        // 15 has bits 0 to 3 set. A byte of 5 (bits 0 and 2) marks channels 1 and
                        // 3, while 16 would be bit 4, a fifth channel, and is refused.
                        if (std::any_of(marks.begin(), marks.end(), [](uint8_t bits) { return bits > 15; }))
                            throw py::value_error(
                                "markers use bits 0 to 3 (four channels); a byte above 15 sets others");
                    }
                    std::string error;
                    bool ok = false;
                    {
                        py::gil_scoped_release release;
                        // Without markers the vector is empty, the same as write_profile's
                        // default.
                        ok = r.write_profile(p, name, error, marks);
                    }
                    if (!ok)
                        throw py::value_error(error);
                    return;
                }
                // The ending selects the format here, so a name without a known one is a
                // ValueError before anything is written. The profile branch above has returned by
                // now and accepts other endings.
                if (!vm_design_t::is_output_path(QString::fromStdString(path_text(p))))
                    throw py::value_error(path_text(p) + ": the name must end in " +
                                          vm_design_t::written_endings().toStdString());
                std::string error;
                bool ok = false;
                {
                    py::gil_scoped_release release;
                    ok = r.write(p, error);
                }
                // The name was accepted above, so a failure at this point is reported as OSError,
                // whereas the profile branch reports its failures as ValueError.
                if (!ok)
                    raise(PyExc_OSError, error);
            },
            py::arg("path"), py::arg("profile") = py::none(), py::arg("markers") = py::none(),
            "Writes the result by the file's ending: .ARB, .wav, .bin (waveform file), .sigmf-data\n"
            "(with .sigmf-meta), .csv (spectrum) or .json (report); with profile (a name of\n"
            "tarvex.profiles() or a profile's .json file) the waveform as that profile says, any\n"
            "ending. markers (with a profile): a uint8 array, one byte a sample of the loop, marker\n"
            "channel m (1 to 4) in bit m-1, stored where the profile keeps markers; a profile that\n"
            "cannot keep one raises ValueError. The path is str, bytes or os.PathLike. A file (and a\n"
            "recording's two, or a waveform and its marker file) is put in place whole or not at all;\n"
            "a profile that cannot be met raises ValueError.");

    py::class_<py_design_t>(m, "Design",
                            "A waveform design; Design(**settings) starts from the preset. One design may be\n"
                            "used from several threads: its uses take turns (compute() waits for another).")
        .def(py::init([](const py::kwargs& settings) {
                 // Python receives the design after the settings have been applied. If one is
                 // refused, the exception leaves through here, the pointer frees the design, and
                 // the script gets no half-set object.
                 auto d = std::make_unique<py_design_t>();
                 apply(*d, settings);
                 return d;
             }),
             "Design(**settings): the preset, then each setting in the order given; strict=True\n"
             "refuses a value the rules would change instead of warning.")
        .def(
            "set",
            [](py_design_t& d, const py::kwargs& settings) { apply(d, settings); },
            "set(key=value, ...): applies settings in order through the view model's rules (as\n"
            "tarvex-cli --set). KeyError for an unknown key, ValueError for a value the key refuses;\n"
            "a value the rules change (clamped into its range) gives a tarvex.ClampWarning, or with\n"
            "strict=True a ValueError. Numbers may be Python or numpy scalars.")
        .def_property_readonly("settings", &settings_of, "The effective settings after the rules, by state-file key.")
        .def("__repr__", &repr_of)
        .def("__eq__",
             [](const py_design_t& a, const py::object& b) -> py::object {
                 // NotImplemented lets Python ask the other operand and then fall back to
                 // identity, so comparing a design with 5 gives False and raises nothing.
                 if (!py::isinstance<py_design_t>(b))
                     return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 // settings_of locks and unlocks one design before the other is read. With both
                 // locks held at once, a == b in one thread and b == a in another could block each
                 // other, and a == a would lock the same mutex twice.
                 return py::bool_(settings_of(a).equal(settings_of(b.cast<const py_design_t&>())));
             })
        .def("__copy__",
             [](const py_design_t& d) {
                 // The source is locked while its settings are read. The copy gets a mutex of its
                 // own and no computed result.
                 const design_lock_t held(d);
                 return std::make_unique<py_design_t>(d.design());
             })
        .def("__deepcopy__",
             [](const py_design_t& d, const py::dict&) {
                 // The memo dict can be ignored: a design holds no Python objects that a deep copy
                 // would have to follow or share.
                 const design_lock_t held(d);
                 return std::make_unique<py_design_t>(d.design());
             })
        .def(py::pickle(
            [](const py_design_t& d) {  // the settings as a state file's text
                // Pickling reuses the state file's text, so what survives is what a state file
                // keeps: the settings, without a result.
                const design_lock_t held(d);
                return py::bytes(vm_state_file_t::build(d.design().model()).toStdString());
            },
            [](const py::bytes& state) {
                auto d = std::make_unique<py_design_t>();
                QString error;
                // The new design is not yet visible to other threads, so no lock is needed. Text
                // that cannot be loaded raises ValueError and the design is dropped.
                if (!d->design().load_state_text(QByteArray::fromStdString(state.cast<std::string>()), error))
                    throw py::value_error(error.toStdString());
                return d;
            }))
        .def_static(
            "from_state_file",
            [](const py::object& path) {
                auto d = std::make_unique<py_design_t>();
                const std::string p = path_of(path);
                std::string error;
                if (!d->recall(p, error)) {
                    // Asked after the recall has failed, to choose the exception type. An empty
                    // answer is taken to mean that the contents are at fault, hence ValueError.
                    // The comparisons depend on the exact wording of vm_file_util_t's answers: if
                    // one is reworded there, its case falls through to OSError.
                    const QString not_file = vm_file_util_t::not_a_file(QFile::decodeName(QByteArray::fromStdString(p)));
                    raise(not_file == "no such file"          ? PyExc_FileNotFoundError
                          : not_file == "it is a directory" ? PyExc_IsADirectoryError
                          : not_file.isEmpty()              ? PyExc_ValueError
                                                            : PyExc_OSError,
                          error);
                }
                return d;
            },
            py::arg("path"), "A design from a state file saved by the window or save_state() (str, bytes or os.PathLike).")
        .def(
            "save_state",
            [](const py_design_t& d, const py::object& path) {
                const std::string p = path_of(path);
                std::string error;
                bool ok = false;
                {
                    // Keeps the settings from changing while save builds the state text from them.
                    // The block ends before the error is raised, so the lock is free by then.
                    const design_lock_t held(d);
                    ok = d.save(p, error);
                }
                if (!ok)
                    raise(PyExc_OSError, error);
            },
            py::arg("path"), "Saves the settings as a state file (.ini); the path is str, bytes or os.PathLike.")
        .def(
            "compute",
            [](py_design_t& d) {
                std::string error;
                std::unique_ptr<py_result_t> r;
                bool silent = false;
                {
                    // The order matters: the GIL is given up before the lock is awaited. The other
                    // way round, this thread could wait with the GIL in hand while the lock's
                    // holder needs the GIL to go on. Leaving the block undoes both in reverse, so
                    // the lock is free before the GIL is awaited and exceptions are raised with
                    // the GIL held.
                    py::gil_scoped_release release;
                    const std::lock_guard<std::mutex> held(d.lock());
                    r = d.compute(error, &silent);
                }
                // The result is null in both failures, so the silent case has to be tested first
                // to become a ValueError; other failed computations become a RuntimeError.
                if (silent)
                    throw py::value_error(error);
                if (!r)
                    throw std::runtime_error(error);
                return r;
            },
            "Computes the waveform (without the GIL) and returns its Result; ValueError when the\n"
            "waveform is silent or not finite.");

    m.def(
        "profiles",
        [] {
            py::dict out;
            // The dict is keyed by name, so if two profiles share one, the description that comes
            // later in the list is the one shown.
            for (const vm_export_profile_t& p : vm_export_profiles_t::all())
                out[py::str(p.name.toStdString())] = p.description.toStdString();
            return out;
        },
        "The export profiles, built-in and the user's: name to description.");
    m.def("keys", [] {
        std::vector<std::string> out;
        for (const QString& k : vm_design_t::keys())
            out.push_back(k.toStdString());
        return out;
    }, "Every state-file key, in file order.");
    m.def("aliases", [] {
        py::dict out;
        for (const QString& a : vm_design_t::aliases())
            out[py::str(a.toStdString())] = vm_design_t::alias_key(a).toStdString();
        return out;
    }, "The readable aliases and the state-file keys they set ('' for modulation, which sets two).");
    m.def(
        "instruments",
        [](bool discover) {
            QStringList names;
            {
                // The search can take a while and uses Qt types alone, so other Python threads may
                // run meanwhile; the list for Python is made from the names afterwards.
                py::gil_scoped_release release;
                names = vm_instruments_t::list(discover);
            }
            std::vector<std::string> out;
            for (const QString& n : names)
                out.push_back(n.toStdString());
            return out;
        },
        py::arg("discover") = false, "The instrument resources that can be found (discover: search the network first).");
    m.def("download", &download, py::arg("resource"), py::arg("result_or_path"), py::arg("timeout_ms") = 0,
          py::arg("profile") = py::none(),
          "Downloads a Result (or a waveform file) to an instrument; returns its identification.\n"
          "With profile, the Result as that profile writes it, under its waveform name, between its\n"
          "commands (each proven by *OPC? and SYST:ERR?).\n"
          "Raises tarvex.InstrumentError with the reason when it cannot connect or the download fails.");
}
