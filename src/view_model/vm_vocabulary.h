#pragma once
// The small word lists of the settings that the type table does not hold: noise references
// and multitone phase plans. One row per value, with every spelling it has: as the panels
// show it, in the waveform header, and in the report and SigMF meta.

#include <QString>
#include <vector>

struct vm_word_t {
    int code;
    const char* label;  // "Es/N0", "Newman Phase"
    const char* header;  // "EsN0", "Newman"
    const char* report;  // "es_n0", "newman"
    const char* help;  // for the refusal's list: "Es/N0", "Newman"
};

class vm_vocabulary_t {
public:
    static const std::vector<vm_word_t>& noise_references();
    static const std::vector<vm_word_t>& phase_plans();
    // The row of a code, or nullptr.
    static const vm_word_t* find(const std::vector<vm_word_t>& words, int code);
    // The code of a header spelling, or -1.
    static int code_of_header(const std::vector<vm_word_t>& words, const QString& header);
    // "one of 0 (SNR), 1 (Es/N0), 2 (Eb/N0)": the one text that lists a vocabulary.
    static QString valid_values(const std::vector<vm_word_t>& words);
};
