// Reading the JSON that Taskwarrior's "task export" writes into task records, its projects
// as master tasks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/task.h"
#include "files/import.h"
#include "files/importing.h"
#include "files/importtext.h"
#include "files/json.h"
#include "files/jsonstream.h"

namespace files {

using namespace importing;

namespace {

// Descriptions kept until their tasks are made, in blocks that never move, so that no task's
// text costs an allocation of its own.
class TextStore {
  public:
    std::string_view add(std::string_view text) {
        if (text.size() > blockSize - used_) {
            blocks_.push_back(std::make_unique<char[]>(std::max(text.size(), blockSize)));
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        std::memcpy(at, text.data(), text.size());
        used_ += text.size();
        return {at, text.size()};
    }

  private:
    static constexpr size_t blockSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t used_ = blockSize;
};

// What the import keeps of a Taskwarrior task until its project is known whole.
struct KeptTask {
    const char* description = nullptr;  // in the store of texts
    uint32_t length = 0;
    uint32_t number = 0;  // its place in the export, which names it in messages
    bool hasDescription = false;
    bool datesRead = true;  // every date it has is one of the form the import reads
    bool completed = false;
    int8_t abc = -1;  // -1: no priority given
    Date start, due, entry, end;

    std::string_view text() const { return {description, length}; }
};

// Taskwarrior's times are UTC, "20261220T101500Z"; the plan keeps the local calendar day.
bool taskwarriorDate(const JsonValue* v, Date& out) {
    out = Date{};
    if (v == nullptr) return true;
    if (v->kind != JsonValue::string) return false;
    std::tm utc{};
    if (std::sscanf(v->text.c_str(), "%4d%2d%2dT%2d%2d%2dZ", &utc.tm_year, &utc.tm_mon,
                    &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec) != 6)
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

KeptTask keepTask(const JsonValue& v, size_t number, TextStore& texts) {
    KeptTask t;
    t.number = uint32_t(number);
    const JsonValue* description = v.find("description");
    t.hasDescription = description != nullptr && description->kind == JsonValue::string;
    if (t.hasDescription) {
        const std::string_view text = texts.add(description->text);
        t.description = text.data();
        t.length = uint32_t(text.size());
    }
    const JsonValue* start = v.find("scheduled") ? v.find("scheduled") : v.find("wait");
    t.datesRead = taskwarriorDate(start, t.start) && taskwarriorDate(v.find("due"), t.due) &&
                  taskwarriorDate(v.find("entry"), t.entry) &&
                  taskwarriorDate(v.find("end"), t.end);
    const JsonValue* status = v.find("status");
    t.completed = status && status->kind == JsonValue::string && status->text == "completed";
    if (const JsonValue* p = v.find("priority"); p && p->kind == JsonValue::string)
        t.abc = int8_t(p->text == "H" ? 1 : p->text == "M" ? 2 : p->text == "L" ? 3 : 0);
    return t;
}

// A project and what it holds, tasks and sub-projects, in the order the export first names
// them. Projects are numbered in the order they are met; the first is the export itself.
struct Project {
    struct Entry {
        uint32_t index;  // of the task or the project
        bool project;
    };
    std::string name;  // its last part
    std::vector<Entry> entries;
    std::vector<uint32_t> subprojects;
};

class Outline {
  public:
    Outline() : projects_(1) {}

    // The task into its project, each part of the project's name a project in the one before.
    void add(KeptTask task, const JsonValue* projectName) {
        size_t home = 0;
        if (projectName != nullptr && projectName->kind == JsonValue::string) {
            const std::string& name = projectName->text;
            // No list reaches below level 255: the parts past the one that would stand there
            // are never read, and are not kept.
            for (size_t from = 0, depth = 1; depth <= 256; ++depth) {
                const size_t dot = name.find('.', from);
                home = subproject(home, name.substr(from, dot - from));
                if (dot == std::string::npos) break;
                from = dot + 1;
            }
        }
        projects_[home].entries.push_back({uint32_t(tasks_.size()), false});
        tasks_.push_back(std::move(task));
    }

    const Project& root() const { return projects_[0]; }
    const Project& project(size_t i) const { return projects_[i]; }
    const KeptTask& task(size_t i) const { return tasks_[i]; }

  private:
    size_t subproject(size_t in, const std::string& part) {
        for (uint32_t p : projects_[in].subprojects) {
            if (projects_[p].name == part) return p;
        }
        const size_t p = projects_.size();
        projects_.emplace_back();
        projects_.back().name = part;
        projects_[in].subprojects.push_back(uint32_t(p));
        projects_[in].entries.push_back({uint32_t(p), true});
        return p;
    }

    std::deque<Project> projects_;
    std::deque<KeptTask> tasks_;
};

bool emitTaskwarriorTask(Builder& b, const KeptTask& v, int level, const Date& today,
                         std::string& error) {
    const std::string where = "task " + std::to_string(v.number);
    Task* t = b.add(level, false, where, error);
    if (t == nullptr) return false;
    importDefaults(b, *t, today);
    if (!v.hasDescription) {
        error = where + ": a task needs a description";
        return false;
    }
    b.setText(t->description, v.length == 0 ? std::string_view(" ") : v.text());
    if (!v.datesRead) {
        error = where + ": a date is not of the form YYYYMMDDTHHMMSSZ between 1980 and 2079";
        return false;
    }
    t->start = v.start;
    t->due = v.due;
    t->created = v.entry;
    t->doneDate = v.end;
    if (t->created.empty()) t->created = today;
    t->setDone(v.completed);
    if (!t->done()) t->doneDate = Date{};
    if (v.abc >= 0) t->setAbc(v.abc);
    return true;
}

// A project's tasks at `level`; each sub-project becomes a master task named after it, holding
// its tasks and sub-projects. The levels end at 255, so the calls go no deeper.
bool emitProject(Builder& b, const Outline& outline, const Project& project, int level,
                 const Date& today, std::string& error) {
    for (const Project::Entry& entry : project.entries) {
        if (!entry.project) {
            if (!emitTaskwarriorTask(b, outline.task(entry.index), level, today, error))
                return false;
            continue;
        }
        const Project& child = outline.project(entry.index);
        Task* master = b.add(level, false, "project " + child.name, error);
        if (master == nullptr) return false;
        importDefaults(b, *master, today);
        b.setText(master->description, child.name);
        if (!emitProject(b, outline, child, level + 1, today, error)) return false;
    }
    return true;
}

bool readTaskwarrior(JsonStream& stream, const Date& today, Imported& result, std::string& error) {
    TextStore texts;
    Outline outline;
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
            outline.add(keepTask(v, i + 1, texts), v.find("project"));
            return true;
        },
        notList, error);
    if (!read) {
        if (notList) error = "a Taskwarrior export is a list of tasks";
        return fail(result, error, error);
    }
    Builder builder(result);
    if (!emitProject(builder, outline, outline.root(), 1, today, error))
        return fail(result, error, error);
    if (result.file.listCount == 0) return fail(result, error, "the export holds no task to do");
    markMasters(result.file.list);
    result.file.fields = defaultFields();
    return true;
}

}  // namespace

bool importTaskwarrior(ImportText& text, const Date& today, Imported& result, std::string& error) {
    clear(result);
    error.clear();
    JsonStream stream(text, textStart(text));
    return readable(text, readTaskwarrior(stream, today, result, error), result, error);
}

bool importTaskwarrior(std::string_view text, const Date& today, Imported& result,
                       std::string& error, size_t room) {
    ImportText whole(text, room);
    return importTaskwarrior(whole, today, result, error);
}

}  // namespace files
