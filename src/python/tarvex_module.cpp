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
#include "vm_state_file.h"

namespace py = pybind11;

namespace {

struct instrument_error_t : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void raise(PyObject* type, const std::string& message)
{
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

// The value as the command line would be given it: bools as true/false, numbers in full.
std::string text_of(const py::handle& value, const std::string& name)
{
    if (py::isinstance<py::bool_>(value))
        return value.cast<bool>() ? "true" : "false";
    // A whole float (symbol_rate=1e6) reads as the integer it is, for the integer keys too.
    if (py::isinstance<py::float_>(value)) {
        const double v = value.cast<double>();
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.007199254740992e15)
            return std::to_string(static_cast<long long>(v));
    }
    if (py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value))
        return py::repr(value).cast<std::string>();
    if (py::isinstance<py::str>(value))
        return value.cast<std::string>();
    throw py::type_error(name + " takes a number, a bool or a string, not " +
                         py::str(value.get_type().attr("__name__")).cast<std::string>());
}

void apply(py_design_t& d, const py::kwargs& settings)
{
    for (const auto& item : settings) {  // in the order given
        const std::string name = item.first.cast<std::string>();
        std::string error;
        switch (d.set(name, text_of(item.second, name), error)) {
        case py_design_t::UNKNOWN_KEY:
            throw py::key_error(error);
        case py_design_t::BAD_VALUE:
            throw py::value_error(error);
        case py_design_t::NONE:
            break;
        }
    }
}

py::object python_value(const QVariant& v)
{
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
    py::dict out;
    for (const QString& key : vm_design_t::keys())
        out[py::str(key.toStdString())] = python_value(d.design().value(key));
    return out;
}

std::string path_of(const py::object& path)
{
    return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}

// The samples without a copy: the array keeps its result alive.
py::array samples_of(const py::object& self)
{
    const py_result_t& r = self.cast<const py_result_t&>();
    const lib_iq_data_arr_t& s = r.samples();
    py::array_t<std::complex<double>> a({static_cast<py::ssize_t>(s.size())}, {sizeof(std::complex<double>)},
                                        s.data(), self);
    py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return std::move(a);
}

py::array_t<double> spectrum_hz(const py_result_t& r)
{
    const size_t n = r.spectrum().size();
    py::array_t<double> f(static_cast<py::ssize_t>(n));
    auto w = f.mutable_unchecked<1>();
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

std::string download(const std::string& resource, const py::object& what, uint32_t timeout_ms)
{
    QByteArray payload;
    if (py::isinstance<py_result_t>(what)) {
        payload = what.cast<const py_result_t&>().design().model().build_waveform_file("CurrentSettings");
    } else {
        const QString path = QString::fromStdString(path_of(what));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            raise(PyExc_OSError, "cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
        payload = file.readAll();
    }
    vm_download_result_t r;
    {
        py::gil_scoped_release release;
        r = vm_instruments_t::download(payload, QString::fromStdString(resource), timeout_ms);
    }
    if (!r.ok)
        throw instrument_error_t(
            (r.resource + ": " + (r.connected ? "download failed: " : "cannot connect: ") + r.reason).toStdString());
    return r.idn.toStdString();
}

}  // namespace

PYBIND11_MODULE(tarvex, m)
{
    plib_meta_types_t::register_all();
    m.doc() = "Tarvex: digitally modulated baseband I/Q waveforms for signal generators.\n\n"
              "A Design starts from the preset; settings are state-file keys (m_symbolLength, ...) or\n"
              "aliases (modulation='64QAM', filter='Root Cosine', alpha=0.22, symbols, symbol_rate,\n"
              "oversampling, data_source='PN15', gray, seed, crest_target, ...), applied in the order\n"
              "given through the same rules as the window and tarvex-cli --set. compute() returns a\n"
              "Result with the samples as a numpy complex128 array, the spectrum, the figures of\n"
              "--report and write() for every output format of tarvex-cli.";
    py::register_exception<instrument_error_t>(m, "InstrumentError", PyExc_RuntimeError);

    py::class_<py_result_t>(m, "Result", "A computed waveform; it never changes after compute() returned it.")
        .def_property_readonly("samples", &samples_of,
                               "The samples, numpy complex128 (read-only, shares the result's memory).")
        .def_property_readonly("spectrum_hz", &spectrum_hz, "Frequency of each spectrum line (Hz), zero in the middle.")
        .def_property_readonly("spectrum_db", &spectrum_db, "Level of each spectrum line (dB).")
        .def_property_readonly("sample_rate", &py_result_t::sample_rate, "Sample rate (Hz).")
        .def_property_readonly(
            "figures",
            [](const py_result_t& r) { return py::module_::import("json").attr("loads")(r.figures_json()); },
            "The quality figures as tarvex-cli --report writes them (dict).")
        .def_property_readonly("header", &py_result_t::header, "The waveform file header (text).")
        .def("__repr__",
             [](const py_result_t& r) {
                 return "<tarvex.Result " + r.design().model().get_modulation_name().toStdString() + ", " +
                        std::to_string(r.samples().size()) + " samples at " +
                        py::repr(py::float_(r.sample_rate())).cast<std::string>() + " Hz>";
             })
        .def(
            "write",
            [](const py_result_t& r, const py::object& path) {
                const std::string p = path_of(path);
                if (!vm_design_t::is_output_path(QString::fromStdString(p)))
                    throw py::value_error(p + ": the name must end in .ARB, .wav, .bin, .sigmf-data, .csv or .json");
                std::string error;
                bool ok = false;
                {
                    py::gil_scoped_release release;
                    ok = r.write(p, error);
                }
                if (!ok)
                    raise(PyExc_OSError, error);
            },
            py::arg("path"),
            "Writes the result by the file's ending: .ARB, .wav, .bin (waveform file), .sigmf-data\n"
            "(with .sigmf-meta), .csv (spectrum) or .json (report). A file is whole or not written.");

    py::class_<py_design_t>(m, "Design", "A waveform design; Design(**settings) starts from the preset.")
        .def(py::init([](const py::kwargs& settings) {
                 auto d = std::make_unique<py_design_t>();
                 apply(*d, settings);
                 return d;
             }),
             "Design(**settings): the preset, then each setting in the order given.")
        .def(
            "set",
            [](py_design_t& d, const py::kwargs& settings) { apply(d, settings); },
            "set(key=value, ...): applies settings in order through the view model's rules (as\n"
            "tarvex-cli --set). KeyError for an unknown key, ValueError for a value the key refuses.")
        .def_property_readonly("settings", &settings_of, "The effective settings after the rules, by state-file key.")
        .def("__repr__",
             [](const py_design_t& d) {
                 const vm_main_t& vm = d.design().model();
                 return "<tarvex.Design " + vm.get_modulation_name().toStdString() + ", " +
                        std::to_string(vm.m_symbolLength.value) + " symbols>";
             })
        .def_static(
            "from_state_file",
            [](const py::object& path) {
                auto d = std::make_unique<py_design_t>();
                const std::string p = path_of(path);
                std::string error;
                if (!d->recall(p, error))
                    raise(QFileInfo(QString::fromStdString(p)).isFile() ? PyExc_ValueError : PyExc_FileNotFoundError,
                          error);
                return d;
            },
            py::arg("path"), "A design from a state file saved by the window or save_state().")
        .def(
            "save_state",
            [](const py_design_t& d, const py::object& path) {
                std::string error;
                if (!d.save(path_of(path), error))
                    raise(PyExc_OSError, error);
            },
            py::arg("path"), "Saves the settings as a state file (.ini).")
        .def(
            "compute",
            [](py_design_t& d) {
                std::string error;
                std::unique_ptr<py_result_t> r;
                {
                    py::gil_scoped_release release;
                    r = d.compute(error);
                }
                if (!r)
                    throw std::runtime_error(error);
                return r;
            },
            "Computes the waveform (without the GIL) and returns its Result.");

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
          "Downloads a Result (or a waveform file) to an instrument; returns its identification.\n"
          "Raises tarvex.InstrumentError with the reason when it cannot connect or the download fails.");
}
