// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultEditor.h"

#include "ClusterEditBar.h"
#include "ExceptionHandler.h"
#include "Stop.h"

#include <QElapsedTimer>

// Runs the edits of a clustering result and keeps the edit bar in step with them. A rename is made
// at once; merges and splits go through `start` to a worker, and both ways meet in `apply`, which
// records the edit, stores the state before it for Undo and hands the new one to `show`. Merges
// and splits also need a basis, which `ready` can prepare first. One job runs at a time: `busy`
// covers preparation and edit alike, and the methods that change clusters do nothing meanwhile.
ResultEditor::ResultEditor(ClusterEditBar *editBar, Show shown, Warn warned, QObject *parent)
    : QObject(parent), bar(editBar), show(std::move(shown)), warn(std::move(warned))
{
    refresh();
}

void ResultEditor::reset(SharedEditBasis made, bool canPrepare)
{
    // Both jobs belong to the result being replaced, so they are dropped before its state is. With
    // them gone `busy` is false and the new result can be edited straight away.
    running.reset();
    preparing.reset();
    doing.clear();
    history.clear();
    basis = std::move(made);
    // A basis handed in leaves nothing to prepare, whatever `canPrepare` says.
    preparable = !basis && canPrepare;
    selected = 0;
    refresh();
}

bool ResultEditor::ready(const std::function<Preparation()> &preparation,
                         const std::function<void(const SharedEditBasis &)> &adopt,
                         const std::function<void()> &then)
{
    // True means go ahead now. False has two meanings: the edit cannot be made at present, or
    // preparation has just begun and `then` will be called when it succeeds.
    if (basis || busy() || !preparable) {
        return basis && !busy();
    }
    doing = QStringLiteral("Reading the words of the report's sentences again, to change its "
                           "clusters\u2026");
    refresh();
    using Shared = std::shared_ptr<SharedEditBasis>;
    // `preparation()` is called here, on the calling thread, while the closure is made; just the
    // function it returns runs on the worker.
    preparing = BackgroundCall::start<Shared>(
        this,
        [prepare = preparation()](const BackgroundCall::StopTest &stop) {
            return std::make_shared<SharedEditBasis>(prepare(stop));
        },
        ExceptionHandler::guarded([this, adopt, then](const Shared &made) {
            preparing.reset(); // its outcome may destroy it
            doing.clear();
            basis = *made;
            preparable = false;
            adopt(basis);
            refresh();
            // Last, because `then` may ask `ready` again: by now `preparing` is empty and `basis`
            // is set, so it gets true instead of starting another preparation.
            then();
        }),
        ExceptionHandler::guarded([this](const std::exception_ptr &error) {
            // `preparable` stays true after a failure or a stop, so the next merge or split tries
            // the preparation again.
            preparing.reset();
            doing.clear();
            refresh();
            try {
                std::rethrow_exception(error);
            } catch (const numeric::Stopped &) {
            } catch (const std::bad_alloc &) {
                warn(QStringLiteral("there was not enough memory to read its sentences again"));
            } catch (const std::exception &other) {
                warn(QString::fromStdString(other.what()));
            }
        }));
    return false;
}

void ResultEditor::select(int clusters)
{
    selected = clusters;
    refresh();
}

void ResultEditor::refresh()
{
    // The bar is told its state here, so a change to `selected`, `basis`, `preparable`, `history`
    // or `doing` has to be followed by a refresh. A basis that can still be prepared counts as one
    // at hand, or the user could not ask for the edit that prepares it.
    bar->set_state(selected, basis != nullptr || preparable, history.last(), doing);
}

void ResultEditor::rename(const ClusterData &data, const RunRecord &run, int label,
                          const QString &name)
{
    // The negative test must come before the cast to an unsigned index. A name that is the same
    // once trimmed is no edit, and so leaves no step to undo.
    if (busy() || label < 0 || static_cast<size_t>(label) >= data.clusters.size() ||
        data.clusters[static_cast<size_t>(label)].name == name.trimmed()) {
        return;
    }
    ClusterEdits::Edited edited = ClusterEdits::renamed(data, label, name);
    apply(data, run, edited);
}

void ResultEditor::merge(const ClusterData &data, const RunRecord &run, std::vector<int> labels)
{
    QStringList numbers;
    for (const int label : labels) {
        // Labels count from 0 but are shown from 1: labels 0 and 4 read as "1, 5".
        numbers << QString::number(label + 1);
    }
    start(data, run, QStringLiteral("Merging clusters %1\u2026").arg(numbers.join(", ")),
          [labels](const ClusterData &from, const EditBasis &on, const BackgroundCall::StopTest &) {
              return ClusterEdits::merged(from, on, labels);
          });
}

void ResultEditor::merge_groups(const ClusterData &data, const RunRecord &run,
                                std::vector<std::vector<int>> groups)
{
    // All groups go through as a single edit, so one Undo brings every one of them back.
    start(data, run, QStringLiteral("Merging %1 groups of clusters\u2026").arg(groups.size()),
          [groups](const ClusterData &from, const EditBasis &on, const BackgroundCall::StopTest &) {
              return ClusterEdits::merged_groups(from, on, groups);
          });
}

void ResultEditor::split(const ClusterData &data, const RunRecord &run, int label, int parts)
{
    // The run's seed: a split made again makes the same parts.
    const std::uint64_t seed = run.seed.value_or(1);
    start(data, run, QStringLiteral("Splitting cluster %1\u2026").arg(label + 1),
          [label, parts, seed](const ClusterData &from, const EditBasis &on,
                               const BackgroundCall::StopTest &stop) {
              ClusterEdits::SplitOptions options;
              options.parts = parts;
              options.seed = seed;
              options.stop = stop;
              return ClusterEdits::split(from, on, label, options);
          });
}

void ResultEditor::start(const ClusterData &data, const RunRecord &run, const QString &line,
                         Edit edit)
{
    // Dropped without a message; callers are expected to have asked `ready` first.
    if (busy() || !basis) {
        return;
    }
    // The worker edits a copy of its own: the tab may show another result
    // before it is done.
    auto before = std::make_shared<const ClusterData>(data);
    doing = line;
    refresh();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // The worker holds its own copies of `basis` and the clusters, so a reset meanwhile does not
    // change what it reads.
    running = std::make_unique<EditRunning>(
        this,
        [before, on = basis, edit = std::move(edit)](const BackgroundCall::StopTest &stop) {
            return edit(*before, *on, stop);
        },
        ExceptionHandler::guarded([this, before, run, clock](ClusterEdits::Edited &edited) {
            running.reset(); // its outcome may destroy it
            doing.clear();
            apply(*before, run, edited);
            // After `apply`, whose refresh sets the bar's state. The time runs from the start of
            // the job until the result is shown: 2340 ms reads "2.3 s".
            bar->say(QStringLiteral("Done in %1 s.").arg(clock->elapsed() / 1000.0, 0, 'f', 1));
        }),
        ExceptionHandler::guarded([this](const QString &why) {
            running.reset();
            doing.clear();
            refresh();
            if (!why.isEmpty()) {
                warn(why);
            }
        }));
}

void ResultEditor::apply(ClusterData before, const RunRecord &run, ClusterEdits::Edited &edited)
{
    RunRecord record = run;
    // Reads `edited.data`, so it has to come before that is moved into `show`. The history gets
    // the unedited `run`, so that Undo restores the record together with the clusters.
    record.record_edit(edited.data, edited.edit);
    history.push({std::move(before), run, EditHistory::what(edited.edit)});
    // A merge or a split leaves other clusters where the table had them; the
    // selection is the table's to set again.
    selected = 0;
    show(std::move(edited.data), std::move(record));
    refresh();
}

void ResultEditor::undo()
{
    // An edit under way began from the clusters now shown; undoing beneath it would let its
    // outcome replace the restored ones.
    if (busy()) {
        return;
    }
    // With no step left nothing happens. A step taken back is not kept, so it cannot be redone.
    if (std::optional<EditHistory::Before> last = history.pop()) {
        selected = 0;
        show(std::move(last->data), std::move(last->run));
        refresh();
        bar->say(QStringLiteral("Undid %1.").arg(last->what));
    }
}
