// TFpersonnel: the people list ("人员资料维护"). Lists the members of the
// household (a user without advanced rights sees only their own row), opens
// the person card to add or change one, deletes and exports. The list never
// carries passwords.
#pragma once
#include <QWidget>

class QAction;
class QMenu;
class QToolBar;

namespace ui {

class DataGrid;
class GridModel;
class TFzhycard;

class TFpersonnel : public QWidget {
    Q_OBJECT
public:
    enum Column { ColUserId, ColUserCode, ColUserName, ColRelation, ColBirthday, ColSexId, ColumnCount };

    explicit TFpersonnel(QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    GridModel* model() const { return m_model; }
    // Toolbar actions by object name: "TBAdd", "TBChange", "TBDelete",
    // "TBExport", "TBClose"; pop-up: "PMChange", "PMAdd".
    QAction* action(const QString& name) const;
    QMenu* popupMenu() const { return m_popup; }

    void reload();
    // Selects the row of the person; false when it is not listed.
    bool selectPerson(const QString& userId);
    QString currentUserId() const;

    void addPerson();
    // Change acts as add when no person is selected (an empty list).
    void changePerson();
    void deletePerson();
    void exportList();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openCard(TFzhycard& card);

    DataGrid* m_grid = nullptr;
    GridModel* m_model = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_popup = nullptr;
};

} // namespace ui
