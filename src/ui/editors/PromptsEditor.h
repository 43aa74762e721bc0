#pragma once

#include <QUuid>
#include <QWidget>

namespace corvane {

class AppModel;

// The Prompts tab of a project: its prompt lines, their tags and suggestions for more.
class PromptsEditor : public QWidget {
    Q_OBJECT
public:
    PromptsEditor(AppModel &model, const QUuid &projectID, QWidget *parent = nullptr);

    QUuid projectID() const { return m_projectID; }

private:
    AppModel &m_model;
    QUuid m_projectID;
};

} // namespace corvane
