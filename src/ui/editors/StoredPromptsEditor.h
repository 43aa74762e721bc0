#pragma once

#include "ui/editors/PromptsEditor.h"

namespace corvane {

class AppModel;

// The Prompts tab: the prompts editor over a stored project. It shows the project's active prompts
// with how often each named the brand, follows the store, writes every change through the app
// model (a failed write shows in the model's notice and the stored prompts come back), and asks
// the model for ideas.
class StoredPromptsEditor : public PromptsEditor {
    Q_OBJECT
public:
    StoredPromptsEditor(AppModel &model, const QUuid &projectID, QWidget *parent = nullptr);

protected:
    void keep(const QStringList &lines, const Taken &taken) override;

private:
    // The stored project's prompts and statistics.
    void reloadFromStore();
    // Awaits the write of an edit; when it fails, the list shows the store's prompts again, in
    // their places, and what the edit took is given back: the add field's line, the suggestions,
    // the wording typed into a row.
    static QCoro::Task<> awaitWrite(QPointer<StoredPromptsEditor> self, QCoro::Task<bool> write, Taken taken);
    // After a write that went through: each row that a refused write left holding what was typed,
    // and that the user has left since, hands its words on with the tags it shows, as a row still
    // typed in does once it is left (a tag chosen with them was taken back, and stays so). The
    // list then shows no words the file lacks.
    void handOnKeptWords();

    AppModel &m_model;
    // The rows, by id, whose words a refused write left in them for a retry.
    QSet<quint64> m_keptWords;
};

} // namespace corvane
