// The JSON stream on simdjson's on-demand parser: only the value being read is ever a tree.
#include "files/jsonstream.h"

#include <simdjson.h>

#include <algorithm>
#include <utility>

#include "files/import.h"

namespace files {

static_assert(jsonReadRoom >= simdjson::SIMDJSON_PADDING);

namespace ondemand = simdjson::ondemand;

struct JsonStream::State {
    simdjson::padded_string copy;
    ondemand::parser parser;
    ondemand::document document;
    std::string_view text;
    simdjson::error_code started = simdjson::SUCCESS;
};

namespace {

// One value as a tree, no deeper than the tree reader allows.
simdjson::error_code toTree(ondemand::value value, JsonValue& out, int depth) {
    if (depth > maxJsonDepth) return simdjson::DEPTH_ERROR;
    ondemand::json_type type;
    if (auto e = value.type().get(type)) return e;
    switch (type) {
        case ondemand::json_type::array: {
            out.kind = JsonValue::array;
            ondemand::array list;
            if (auto e = value.get_array().get(list)) return e;
            for (auto item : list) {
                ondemand::value v;
                if (auto e = item.get(v)) return e;
                out.items.emplace_back();
                if (auto e = toTree(v, out.items.back(), depth + 1)) return e;
            }
            return simdjson::SUCCESS;
        }
        case ondemand::json_type::object: {
            out.kind = JsonValue::object;
            ondemand::object object;
            if (auto e = value.get_object().get(object)) return e;
            for (auto member : object) {
                ondemand::field field;
                std::string_view key;
                if (auto e = std::move(member).get(field)) return e;
                if (auto e = field.unescaped_key().get(key)) return e;
                out.members.emplace_back(std::string(key), JsonValue());
                if (auto e = toTree(field.value(), out.members.back().second, depth + 1)) return e;
            }
            return simdjson::SUCCESS;
        }
        case ondemand::json_type::number:
            out.kind = JsonValue::number;
            return value.get_double().get(out.value);
        case ondemand::json_type::string: {
            out.kind = JsonValue::string;
            std::string_view text;
            if (auto e = value.get_string().get(text)) return e;
            out.text = text;
            return simdjson::SUCCESS;
        }
        case ondemand::json_type::boolean:
            out.kind = JsonValue::boolean;
            return value.get_bool().get(out.flag);
        case ondemand::json_type::null: {
            out.kind = JsonValue::null;
            bool null = false;
            if (auto e = value.is_null().get(null)) return e;
            return null ? simdjson::SUCCESS : simdjson::INCORRECT_TYPE;
        }
    }
    return simdjson::INCORRECT_TYPE;
}

}  // namespace

JsonStream::JsonStream(std::string_view text, size_t room) : state_(std::make_unique<State>()) {
    State& s = *state_;
    if (room < simdjson::SIMDJSON_PADDING) {
        s.copy = simdjson::padded_string(text);
        text = std::string_view(s.copy.data(), s.copy.size());
        room = simdjson::SIMDJSON_PADDING;
    }
    s.text = text;
    s.started = s.parser.iterate(text, text.size() + room).get(s.document);
}

JsonStream::~JsonStream() = default;

// The fault named with the line and column where the parser stands.
static bool fault(JsonStream::State& s, simdjson::error_code e, std::string& error) {
    const char* at = nullptr;
    if (s.started == simdjson::SUCCESS && s.document.current_location().get(at) == simdjson::SUCCESS &&
        at >= s.text.data() && at <= s.text.data() + s.text.size()) {
        const std::string_view before(s.text.data(), size_t(at - s.text.data()));
        const size_t line = size_t(std::count(before.begin(), before.end(), '\n')) + 1;
        const size_t lineStart = before.rfind('\n');
        const size_t column = before.size() - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
        error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    } else {
        error = "at the end of the text: ";
    }
    error += e == simdjson::DEPTH_ERROR ? "nested too deeply" : simdjson::error_message(e);
    return false;
}

bool JsonStream::readRoot(JsonValue& root, std::string_view listA, std::string_view listB,
                          bool& notObject, std::string& error) {
    State& s = *state_;
    notObject = false;
    root = JsonValue();
    root.kind = JsonValue::object;
    if (s.started) return fault(s, s.started, error);
    ondemand::object object;
    if (auto e = s.document.get_object().get(object)) {
        notObject = e == simdjson::INCORRECT_TYPE;
        return notObject ? false : fault(s, e, error);
    }
    for (auto member : object) {
        ondemand::field field;
        std::string_view key;
        if (auto e = std::move(member).get(field)) return fault(s, e, error);
        if (auto e = field.unescaped_key().get(key)) return fault(s, e, error);
        if (root.find(key) != nullptr) continue;  // the first of a name counts
        std::string name(key);
        ondemand::value value = field.value();
        if (name == listA || name == listB) {
            ondemand::json_type type;
            if (auto e = value.type().get(type)) return fault(s, e, error);
            if (type == ondemand::json_type::array) {
                root.members.emplace_back(std::move(name), JsonValue());
                root.members.back().second.kind = JsonValue::array;
                continue;
            }
        }
        root.members.emplace_back(std::move(name), JsonValue());
        if (auto e = toTree(value, root.members.back().second, 1)) return fault(s, e, error);
    }
    return true;
}

bool JsonStream::forEachItem(std::string_view name, const Each& each, std::string& error) {
    State& s = *state_;
    s.document.rewind();
    ondemand::array list;
    if (auto e = s.document.find_field_unordered(name).get_array().get(list))
        return fault(s, e, error);
    size_t index = 0;
    for (auto item : list) {
        ondemand::value value;
        if (auto e = item.get(value)) return fault(s, e, error);
        JsonValue tree;
        if (auto e = toTree(value, tree, 2)) return fault(s, e, error);
        if (!each(tree, index++)) return false;
    }
    return true;
}

bool JsonStream::forEachRootItem(const Each& each, bool& notList, std::string& error) {
    State& s = *state_;
    notList = false;
    if (s.started) return fault(s, s.started, error);
    ondemand::array list;
    if (auto e = s.document.get_array().get(list)) {
        notList = e == simdjson::INCORRECT_TYPE;
        return notList ? false : fault(s, e, error);
    }
    size_t index = 0;
    for (auto item : list) {
        ondemand::value value;
        if (auto e = item.get(value)) return fault(s, e, error);
        JsonValue tree;
        if (auto e = toTree(value, tree, 1)) return fault(s, e, error);
        if (!each(tree, index++)) return false;
    }
    return true;
}

}  // namespace files
