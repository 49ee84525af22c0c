// Reading the JSON that Taskwarrior's "task export" writes into task records, its projects
// as master tasks.
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/task.h"
#include "files/import.h"
#include "files/importing.h"
#include "files/json.h"
#include "files/jsonstream.h"

namespace files {

using namespace importing;

namespace {

// What the import takes of a Taskwarrior task, kept until its project is known whole.
struct TaskwarriorDate {
    bool present = false, isText = false;
    std::string text;
};

struct TaskwarriorTask {
    bool hasDescription = false;
    std::string description;
    TaskwarriorDate start, due, entry, end;
    bool completed = false;
    int abc = -1;  // -1: no priority given
};

TaskwarriorDate takeDate(const JsonValue* v) {
    TaskwarriorDate d;
    d.present = v != nullptr;
    d.isText = v != nullptr && v->kind == JsonValue::string;
    if (d.isText) d.text = v->text;
    return d;
}

TaskwarriorTask takeTask(const JsonValue& v) {
    TaskwarriorTask t;
    const JsonValue* description = v.find("description");
    t.hasDescription = description != nullptr && description->kind == JsonValue::string;
    if (t.hasDescription) t.description = description->text;
    t.start = takeDate(v.find("scheduled") ? v.find("scheduled") : v.find("wait"));
    t.due = takeDate(v.find("due"));
    t.entry = takeDate(v.find("entry"));
    t.end = takeDate(v.find("end"));
    const JsonValue* status = v.find("status");
    t.completed = status && status->kind == JsonValue::string && status->text == "completed";
    if (const JsonValue* p = v.find("priority"); p && p->kind == JsonValue::string)
        t.abc = p->text == "H" ? 1 : p->text == "M" ? 2 : p->text == "L" ? 3 : 0;
    return t;
}

// Taskwarrior's times are UTC, "20261220T101500Z"; the plan keeps the local calendar day.
bool taskwarriorDate(const TaskwarriorDate& v, Date& out) {
    out = Date{};
    if (!v.present) return true;
    if (!v.isText) return false;
    std::tm utc{};
    if (std::sscanf(v.text.c_str(), "%4d%2d%2dT%2d%2d%2dZ", &utc.tm_year, &utc.tm_mon, &utc.tm_mday,
                    &utc.tm_hour, &utc.tm_min, &utc.tm_sec) != 6)
        return false;
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    std::time_t when = timegm(&utc);
    std::tm local{};
    if (when == std::time_t(-1) || localtime_r(&when, &local) == nullptr) return false;
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2079) return false;
    out = {uint16_t(local.tm_mon + 1), uint16_t(local.tm_mday), uint16_t(local.tm_year)};
    return true;
}

struct Node {
    std::string name;                       // a project's last part; empty for a task
    std::unique_ptr<TaskwarriorTask> task;  // the task, or null for a project
    std::vector<std::unique_ptr<Node>> children;
    Node* child(const std::string& part) {
        for (auto& c : children) {
            if (!c->task && c->name == part) return c.get();
        }
        children.push_back(std::make_unique<Node>());
        children.back()->name = part;
        return children.back().get();
    }
};

bool emitTaskwarriorTask(Builder& b, const TaskwarriorTask& v, int level, const Date& today,
                         const std::string& where, std::string& error) {
    Task* t = b.add(level, false, where, error);
    if (t == nullptr) return false;
    importDefaults(b, *t, today);
    if (!v.hasDescription) {
        error = where + ": a task needs a description";
        return false;
    }
    b.setText(t->description, v.description.empty() ? " " : v.description);
    bool ok = taskwarriorDate(v.start, t->start) && taskwarriorDate(v.due, t->due) &&
              taskwarriorDate(v.entry, t->created) && taskwarriorDate(v.end, t->doneDate);
    if (!ok) {
        error = where + ": a date is not of the form YYYYMMDDTHHMMSSZ between 1980 and 2079";
        return false;
    }
    if (t->created.empty()) t->created = today;
    t->setDone(v.completed);
    if (!t->done()) t->doneDate = Date{};
    if (v.abc >= 0) t->setAbc(v.abc);
    return true;
}

bool emitNodes(Builder& b, const Node& node, int level, const Date& today, std::string& error) {
    for (const auto& child : node.children) {
        if (child->task) {
            if (!emitTaskwarriorTask(b, *child->task, level, today, child->name, error))
                return false;
            continue;
        }
        // A project becomes a master task named after it, holding its tasks and sub-projects.
        Task* master = b.add(level, false, "project " + child->name, error);
        if (master == nullptr) return false;
        importDefaults(b, *master, today);
        b.setText(master->description, child->name);
        if (!emitNodes(b, *child, level + 1, today, error)) return false;
    }
    return true;
}

}  // namespace

bool importTaskwarrior(std::string_view text, const Date& today, Imported& result,
                       std::string& error, size_t room) {
    clear(result);
    error.clear();
    JsonStream stream(withoutByteOrderMark(text), room);
    Node tree;
    int kept = 0;
    bool notList = false;
    const bool read = stream.forEachRootItem(
        [&](const JsonValue& v, size_t i) {
            const std::string where = "task " + std::to_string(i + 1);
            if (v.kind != JsonValue::object) return fail(result, error, where + ": not an object");
            const JsonValue* status = v.find("status");
            const std::string state =
                status && status->kind == JsonValue::string ? status->text : "";
            // Deleted tasks are gone, and a recurring task's template is not a task to do.
            if (state == "deleted" || state == "recurring") return true;
            // The task limit is met while reading: nothing past it is kept.
            if (++kept > maxTasks) return fail(result, error, where + ": more than 32767 tasks");
            Node* home = &tree;
            if (const JsonValue* project = v.find("project");
                project && project->kind == JsonValue::string) {
                size_t from = 0;
                for (;;) {
                    size_t dot = project->text.find('.', from);
                    home = home->child(project->text.substr(from, dot - from));
                    if (dot == std::string::npos) break;
                    from = dot + 1;
                }
            }
            home->children.push_back(std::make_unique<Node>());
            home->children.back()->task = std::make_unique<TaskwarriorTask>(takeTask(v));
            home->children.back()->name = where;
            return true;
        },
        notList, error);
    if (!read) {
        if (notList) error = "a Taskwarrior export is a list of tasks";
        return fail(result, error, error);
    }
    Builder builder(result);
    if (!emitNodes(builder, tree, 1, today, error)) return fail(result, error, error);
    if (result.file.listCount == 0) return fail(result, error, "the export holds no task to do");
    markMasters(result.file.list);
    result.file.fields = defaultFields();
    return true;
}

}  // namespace files
