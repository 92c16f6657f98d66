#pragma once
// Help > About: the program's name, version and the open-source acknowledgement.

#include "ui_dialog_base.h"

class QLabel;

class ui_dialog_about_t : public ui_dialog_base_t {
    Q_OBJECT
public:
    explicit ui_dialog_about_t(QWidget* parent = nullptr);

    QLabel* link_label() const { return m_link; }
    // Where "Open-source.pdf" is looked for: beside the program, then the working folder.
    static QString find_pdf();
    // The acknowledgement shown in the program where the PDF is missing.
    static QString acknowledgement_html();

public slots:
    void open_source_pdf(const QString& link);

private:
    QLabel* m_link;
};
