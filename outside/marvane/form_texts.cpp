/*
 * Writes a language's texts onto a live Qt form: entries of the section named after the form's
 * object name set the form's own caption or tool tip when the key equals that name, and otherwise
 * go to the descendant found by name through applyText. The form's OnBeforeShellLoad and
 * OnShellLoaded methods bracket the writing, and the application-wide call repeats it for each
 * top-level TBaseForm.
 */
#include "outside/marvane/form_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QWidget>

namespace {

// The checks go from most to least specific. A QAbstractButton or QLabel is also a QWidget, so the
// window-title branch comes last and only touches widgets that are windows; a target of any other
// type is left unchanged.
void applyText(QObject* target, const QString& value) {
    if (value.startsWith('@')) {
        const QString tip = value.mid(1);
        if (auto* widget = qobject_cast<QWidget*>(target))
            widget->setToolTip(tip);
        else if (auto* action = qobject_cast<QAction*>(target))
            action->setToolTip(tip);
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(target))
        button->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(target))
        label->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(target))
        group->setTitle(value);
    else if (auto* menu = qobject_cast<QMenu*>(target))
        menu->setTitle(value);
    else if (auto* action = qobject_cast<QAction*>(target))
        action->setText(value);
    else if (auto* widget = qobject_cast<QWidget*>(target); widget != nullptr && widget->isWindow())
        widget->setWindowTitle(value);
}

// Searches all descendants, not only direct children, and returns the first case-insensitive match
// in Qt's order, or null. The form itself is never among them, which is why applySections handles
// the form's own key separately.
QObject* findComponent(QObject* form, const QString& name) {
    const QList<QObject*> children = form->findChildren<QObject*>();
    for (QObject* child : children)
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
    return nullptr;
}

// Every part of the form's section (a name given twice continues the earlier part), in file
// order, so that the later entry of a key wins as it does in a lookup.
void applySections(QObject* form, const LanguageText& language) {
    const QString name = form->objectName();
    if (name.isEmpty()) return;
    for (const LanguageSection& section : language.sections()) {
        if (section.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        for (const auto& [key, value] : section.entries) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                if (auto* widget = qobject_cast<QWidget*>(form)) {
                    if (value.startsWith('@'))
                        widget->setToolTip(value.mid(1));
                    else
                        widget->setWindowTitle(value);
                }
            } else if (QObject* component = findComponent(form, key)) {
                applyText(component, value);
            }
        }
    }
}

} // namespace

void applyLanguageToForm(QObject* form, const LanguageText* language) {
    if (form == nullptr) return;
    // invokeMethod calls the form's method by name at once; a form without it is passed over. Both
    // hooks run even when no language is given.
    QMetaObject::invokeMethod(form, "OnBeforeShellLoad", Qt::DirectConnection);
    if (language != nullptr) applySections(form, *language);
    QMetaObject::invokeMethod(form, "OnShellLoaded", Qt::DirectConnection);
}

void applyLanguageToAllForms(const LanguageText* language) {
    // topLevelWidgets needs a widget application, so under a plain QCoreApplication, or with none,
    // nothing is done.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    const QWidgetList forms = QApplication::topLevelWidgets();
    for (QWidget* form : forms)
        if (form->inherits("TBaseForm")) applyLanguageToForm(form, language);
}
