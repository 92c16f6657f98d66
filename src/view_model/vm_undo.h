#pragma once
// Undo and redo of design changes. Every change of a setting made within one turn of the
// event loop (a panel edit with the rules it sets off, a Recall, the Preset) is one step,
// named after the first setting it changed and its new value ("Symbol Rate 2 M") or after the
// command that made it ("Recall"). A step holds every setting before and after, so undoing
// gives back exactly the design that was there.

#include <QObject>
#include <QString>
#include <QVariant>
#include <vector>

class vm_main_t;

class vm_undo_t : public QObject {
    Q_OBJECT
public:
    static constexpr size_t MOST_STEPS = 200;

    explicit vm_undo_t(vm_main_t* vm, QObject* parent = nullptr);

    bool can_undo() const { return !m_undo.empty(); }
    bool can_redo() const { return !m_redo.empty(); }
    // "Undo Symbol Rate 2 M", "Redo Recall"; "Undo" / "Redo" when there is nothing.
    QString undo_text() const;
    QString redo_text() const;
    void undo();
    void redo();
    // The changes of this turn are one step under this name (a command's, not a setting's).
    void name_next(const QString& name);
    // Takes the changes made so far as a step now (rather than at the end of the turn).
    void settle();
    size_t steps() const { return m_undo.size(); }
    // Forgets every step: the design as it is now is where undo starts.
    void reset();

signals:
    void sig_changed();

private:
    using snapshot_t = std::vector<QVariant>;
    struct step_t {
        snapshot_t before;
        snapshot_t after;
        QString name;
    };
    snapshot_t _snapshot() const;
    QString _name_of(const snapshot_t& before, const snapshot_t& after) const;
    void _apply(const snapshot_t& values);
    void _schedule();

    vm_main_t* m_vm;
    snapshot_t m_current;
    std::vector<step_t> m_undo;
    std::vector<step_t> m_redo;
    QString m_nextName;
    bool m_scheduled = false;
    bool m_applying = false;
};
