/*
 * Turns scene JSON into live objects in a World and refuses bad input with a SceneFileError that
 * tells where the problem lies. loadSceneFile reads the bytes and loadSceneText checks the
 * nesting, parses, and runs a Reader. The Reader registers animation clips, then builds the
 * template and object trees, and loads component fields last, so that a field can refer to an
 * object anywhere in the file. Components read their fields through a JsonFieldLoader, which asks
 * the Reader to resolve paths. Both keep pointers into the parsed document, which must therefore
 * outlive them.
 */
#include "engine/scene/SceneFile.h"

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "engine/render/Animation.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Operations.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Appends the value as JSON text until it is longer than max: a brief form of a value of any
// size, without writing out all of a large one.
void brief(const json& j, std::string& out, std::size_t max) {
    if (out.size() > max) return;
    if (j.is_array() || j.is_object()) {
        out += j.is_array() ? '[' : '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end() && out.size() <= max; ++it) {
            if (!first) out += ',';
            first = false;
            // Cutting at a byte count can split a UTF-8 sequence, and a default dump throws on
            // invalid UTF-8. The replace handler keeps the making of an error message from raising
            // another error.
            if (j.is_object())
                out += json(it.key().substr(0, max)).dump(-1, ' ', false, json::error_handler_t::replace) + ':';
            brief(*it, out, max);
        }
        out += j.is_array() ? ']' : '}';
    } else if (j.is_string()) {
        out +=
            json(j.get_ref<const std::string&>().substr(0, max)).dump(-1, ' ', false, json::error_handler_t::replace);
    } else {
        out += j.dump();
    }
}

// A value for a message, cut short.
std::string describe(const json& j) {
    constexpr std::size_t kMax = 40;
    std::string s;
    brief(j, s, kMax);
    if (s.size() > kMax) s = s.substr(0, kMax - 3) + "...";
    return s;
}

// Lists and objects nested deeper than this are refused before the text is parsed: the reader
// walks objects and their children recursively. The game's scenes nest 16 deep.
constexpr int kMaxNesting = 100;

// The byte at which the text nests deeper than kMaxNesting, if it does.
std::optional<std::size_t> tooDeep(const std::string& text) {
    // Counts brackets outside strings, so "[[[" within a text adds no depth. The 101st bracket
    // open at once is the one reported. Malformed text may drive the count below zero; the parser
    // deals with that afterwards.
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash shields just the next character: in "a\"b" the inner quote does not end
            // the string, while in "a\\" the last quote does.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

// Where in the file we are, for messages: objects[2] "Board" / components[0] Tablero / numFilas
struct Place {
    std::vector<std::string> parts;
    std::string str() const {
        std::string s;
        for (const auto& p : parts) {
            // An index part sticks to what precedes it: the parts objects, [2] and tag join as
            // objects[2] / tag.
            if (!s.empty() && p[0] != '[') s += " / ";
            s += p;
        }
        return s;
    }
};

class Reader;

// Walks one JSON node while a component or clip reads its fields. stack_ holds the nodes from the
// starting one to the current one, and place_ grows and shrinks with it, so each successful enter
// needs its leave. A record is an object whose keys must all be accounted for: visited_ and
// records_ gain an entry in beginRecord and lose it in endRecord, which lets records nest.
class JsonFieldLoader final : public FieldLoader {
public:
    JsonFieldLoader(Reader& r, const json& node, Place place) : reader_(r), place_(std::move(place)) {
        stack_.push_back(&node);
    }
    [[noreturn]] void fail(const std::string& what) override;
    void loadComponent(Component& c) {
        beginRecord();
        // build has already consumed these two keys; unless they are marked here, endRecord would
        // refuse them as unknown fields.
        visited_.back().insert("type");
        visited_.back().insert("enabled");
        c.loadFields(*this);
        endRecord();
        if (const std::string problem = c.checkFields(); !problem.empty()) fail(problem);
    }

protected:
    const json& cur() const { return *stack_.back(); }
    bool enter(const char* name) override {
        if (!cur().is_object()) fail("expected an object");
        auto it = cur().find(name);
        // A missing key pushes nothing, so leave belongs only to a call that returned true.
        if (it == cur().end()) return false;
        if (!visited_.empty()) visited_.back().insert(name);
        stack_.push_back(&*it);
        place_.parts.push_back(name);
        return true;
    }
    void enterIndex(std::size_t i) override {
        stack_.push_back(&cur()[i]);
        place_.parts.push_back("[" + std::to_string(i) + "]");
    }
    void leave() override {
        stack_.pop_back();
        place_.parts.pop_back();
    }
    std::size_t size() override {
        if (!cur().is_array()) fail("expected a list, got " + describe(cur()));
        return cur().size();
    }
    void beginRecord() override {
        if (!cur().is_object()) fail("expected an object, got " + describe(cur()));
        visited_.emplace_back();
        records_.push_back(stack_.back());
    }
    void endRecord() override {
        // The keys asked for through enter are in visited_. Another key in the object, such as a
        // misspelt field, is refused rather than ignored, while a field that was asked for but is
        // absent passes.
        const json& node = *records_.back();
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!visited_.back().count(it.key())) fail("unknown field \"" + it.key() + "\"");
        visited_.pop_back();
        records_.pop_back();
    }
    void readBool(bool& v) override {
        if (!cur().is_boolean()) fail("expected true or false, got " + describe(cur()));
        v = cur().get<bool>();
    }
    void readInteger(long long& v) override {
        // 3 passes and 3.0 does not, because the parser stores a number written with a fraction as
        // floating point. readNumber takes both.
        if (!cur().is_number_integer()) fail("expected a whole number, got " + describe(cur()));
        v = cur().get<long long>();
    }
    void readNumber(double& v) override {
        if (!cur().is_number()) fail("expected a number, got " + describe(cur()));
        v = cur().get<double>();
    }
    void readString(std::string& v) override {
        if (!cur().is_string()) fail("expected a text, got " + describe(cur()));
        v = cur().get<std::string>();
    }
    void readEnum(int& v, std::span<const char* const> names) override {
        // A number is taken as a position in names and a text as the name at that position: with
        // names A, B, C, both 1 and "B" give 1, while 3 is out of range.
        if (cur().is_number_integer()) {
            const auto n = cur().get<long long>();
            if (n < 0 || n >= static_cast<long long>(names.size())) fail("value out of range: " + describe(cur()));
            v = static_cast<int>(n);
            return;
        }
        if (!cur().is_string()) fail("expected a name, got " + describe(cur()));
        const auto s = cur().get<std::string>();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (s == names[i]) {
                v = static_cast<int>(i);
                return;
            }
        fail("unknown name \"" + s + "\"");
    }
    void readFloats(std::initializer_list<float*> parts) override {
        if (!cur().is_array() || cur().size() != parts.size())
            fail("expected a list of " + std::to_string(parts.size()) + " numbers, got " + describe(cur()));
        std::size_t i = 0;
        for (float* p : parts) {
            if (!cur()[i].is_number()) fail("expected a number at [" + std::to_string(i) + "]");
            *p = cur()[i++].get<float>();
        }
    }
    void readColor(Color& c) override {
        if (cur().is_string()) {
            const auto s = cur().get<std::string>();
            unsigned v = 0;
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
                s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
                fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + describe(cur()));
            // At most 8 hex digits are left, so the value fits 32 bits. A 6-digit colour is
            // shifted to make room for full alpha: "#FF8000" gives 0xFF8000, then 0xFF8000FF,
            // which splits into 255, 128, 0, 255.
            v = static_cast<unsigned>(std::stoul(s.substr(1), nullptr, 16));
            if (s.size() == 7) v = (v << 8) | 0xFF;
            c = Color::rgb8((v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
            return;
        }
        if (!cur().is_array() || (cur().size() != 3 && cur().size() != 4))
            fail("expected a colour [r, g, b, a] or \"#RRGGBBAA\", got " + describe(cur()));
        float v[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < cur().size(); ++i) {
            if (!cur()[i].is_number()) fail("expected a number in the colour");
            v[i] = cur()[i].get<float>();
        }
        c = {v[0], v[1], v[2], v[3]};
    }
    void readObject(Handle& h) override;
    void readComponent(Handle& h, Component* (*pick)(Object&), std::string_view typeName) override;
    std::string readAssetName() override {
        std::string s;
        readString(s);
        return s;
    }
    void readOperationCall(OperationCall& call) override;
    World& world() override;

private:
    Reader& reader_;
    Place place_;
    std::vector<const json*> stack_;
    std::vector<const json*> records_;
    std::vector<std::set<std::string>> visited_;
};

// Holds the state of one load: the objects built so far by path, and the components whose fields
// are still to be read. Neither is cleared after read, so a second document needs a Reader of its
// own.
class Reader {
public:
    Reader(World& w, std::string file, int sceneId) : world(w), file(std::move(file)), sceneId(sceneId) {}

    [[noreturn]] void fail(const Place& place, const std::string& what) const {
        throw SceneFileError("Scene file " + file + ": at " + place.str() + ": " + what);
    }

    void read(const json& doc) {
        Place place;
        if (!doc.is_object()) fail(place, "expected an object with \"objects\" and \"templates\"");
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects" && it.key() != "templates" && it.key() != "animations")
                fail(place, "unknown key \"" + it.key() + "\"");
        // Clips first: components name them in their fields.
        readAnimations(doc);
        SceneInfo* scene = world.sceneById(sceneId);
        // The "template:" prefix keeps a template and an object of the same name apart, as
        // template:Ship and Ship. Only top-level templates are listed in the scene; their children
        // are reached through them.
        for (const char* section : {"templates", "objects"}) {
            auto it = doc.find(section);
            if (it == doc.end()) continue;
            if (!it->is_array()) fail({{section}}, "expected a list");
            const bool templates = std::string_view(section) == "templates";
            for (std::size_t i = 0; i < it->size(); ++i) {
                Place p{{section, "[" + std::to_string(i) + "]"}};
                Object* o = build((*it)[i], nullptr, templates, p, templates ? "template:" : "");
                if (templates) scene->templates.push_back(o);
            }
        }
        // By now the objects and components of both sections exist, so a field in the first object
        // can point to the last one. Loading inside build would make references depend on the
        // order in the file.
        for (auto& pending : fields) {
            JsonFieldLoader loader(*this, *pending.node, pending.place);
            loader.loadComponent(*pending.component);
        }
    }

    Object* resolvePath(const std::string& path, const Place& place) const {
        // This file's own objects come first, so a path that also exists elsewhere in the world
        // means the new one. The world is searched next, except for template: paths, which resolve
        // within this file alone.
        auto it = paths.find(path);
        if (it != paths.end()) return it->second;
        if (path.rfind("template:", 0) != 0)
            if (Object* o = world.find(path)) return o;
        fail(place, "no object at \"" + path + "\"");
    }

    World& world;
    std::string file;
    int sceneId;

private:
    void readAnimations(const json& doc) {
        auto it = doc.find("animations");
        if (it == doc.end()) return;
        if (!it->is_array()) fail({{"animations"}}, "expected a list");
        // All clips are read and checked before the first is registered. The map finds duplicate
        // names, and order keeps the file's sequence, which the sorted map would lose.
        std::map<std::string, std::shared_ptr<AnimationClip>> clips;
        std::vector<std::string> order;
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& node = (*it)[i];
            Place p{{"animations", "[" + std::to_string(i) + "]"}};
            if (node.is_object())
                if (auto n = node.find("name"); n != node.end() && n->is_string())
                    p.parts.back() += " \"" + n->get<std::string>() + "\"";
            auto clip = std::make_shared<AnimationClip>();
            JsonFieldLoader loader(*this, node, p);
            loader.read(*clip);
            checkClip(*clip, p);
            if (!clips.emplace(clip->name, clip).second) fail(p, "two animation clips named \"" + clip->name + "\"");
            order.push_back(clip->name);
        }
        // A clip of the same name from a scene loaded earlier gives way: the newest load wins.
        for (const auto& name : order) world.assets().add<AnimationClip>(name, clips[name]);
    }

    // A clip that passes has a name, a finite length of 0 or more, and in each track at least one
    // key, with finite values and times that do not go back. Equal neighbouring times are allowed:
    // 0, 1, 1, 2 is accepted and 0, 2, 1 is refused. A clip without tracks passes too.
    void checkClip(const AnimationClip& clip, const Place& p) const {
        if (clip.name.empty()) fail(p, "an animation clip needs a \"name\"");
        if (!std::isfinite(clip.length) || clip.length < 0) fail(p, "\"length\" must be 0 or more");
        for (std::size_t j = 0; j < clip.tracks.size(); ++j) {
            const AnimationTrack& t = clip.tracks[j];
            Place tp = p;
            tp.parts.push_back("tracks");
            tp.parts.push_back("[" + std::to_string(j) + "]");
            if (t.keys.empty()) fail(tp, "a track needs at least one key");
            for (std::size_t k = 0; k < t.keys.size(); ++k) {
                const Keyframe& key = t.keys[k];
                Place kp = tp;
                kp.parts.push_back("keys");
                kp.parts.push_back("[" + std::to_string(k) + "]");
                if (!std::isfinite(key.time) || key.time < 0) fail(kp, "a key's time must be 0 or more");
                if (!std::isfinite(key.value)) fail(kp, "a key's value must be a finite number");
                if (k > 0 && key.time < t.keys[k - 1].time) fail(kp, "keys must be in time order");
            }
        }
    }

    // A component that is attached to its object but has not read its fields. node points into the
    // parsed document; place is a copy, because the one in build is gone by the time the fields
    // are loaded.
    struct PendingFields {
        Component* component;
        const json* node;
        Place place;
    };

    // Creates one object with its components and then, recursively, its children; the nesting
    // limit checked before parsing bounds the recursion. place gains the object's name for later
    // messages. prefix is the parent's path with a slash, "template:" for a top-level template, or
    // empty for a top-level object.
    Object* build(const json& j, Object* parent, bool isTemplate, Place& place, const std::string& prefix) {
        if (!j.is_object()) fail(place, "expected an object");
        auto nameIt = j.find("name");
        if (nameIt == j.end() || !nameIt->is_string()) fail(place, "an object needs a \"name\"");
        const std::string name = nameIt->get<std::string>();
        place.parts.back() += " \"" + name + "\"";
        static const std::set<std::string> keys{"name",     "tag",   "layer",      "active",  "position",
                                                "rotation", "scale", "components", "children"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!keys.count(it.key())) fail(place, "unknown key \"" + it.key() + "\"");

        Object* o = isTemplate && !parent ? world.createTemplate(name) : world.createObject(name);
        if (parent)
            world.setParent(*o, parent, false);
        else if (isTemplate)
            o->transform().localPosition = {};
        const std::string path = prefix + name;
        // Paths must be unique, or a reference could mean two objects: two children named Gun
        // under Ship both yield Ship/Gun and are refused. The same name under different parents is
        // fine.
        if (!paths.emplace(path, o).second) fail(place, "two objects at \"" + path + "\"");

        auto getString = [&](const char* k, std::string& out) {
            if (auto it = j.find(k); it != j.end()) {
                if (!it->is_string()) fail(place, std::string("\"") + k + "\" must be a text");
                out = it->get<std::string>();
            }
        };
        getString("tag", o->tag);
        if (auto it = j.find("layer"); it != j.end()) {
            if (!it->is_number_integer()) fail(place, "\"layer\" must be a whole number");
            o->layer = it->get<int>();
        }
        auto vec3 = [&](const char* k, Vec3 def) {
            auto it = j.find(k);
            if (it == j.end()) return def;
            if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
                !(*it)[2].is_number())
                fail(place, std::string("\"") + k + "\" must be a list of 3 numbers");
            return Vec3{(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
        };
        Transform& t = o->transform();
        // Missing keys give a position and rotation of 0 and a scale of 1, so the transform is set
        // in full whatever the new object started with.
        t.localPosition = vec3("position", {});
        const Vec3 r = vec3("rotation", {});
        t.localRotation = Quat::euler(r.x, r.y, r.z);
        t.localScale = vec3("scale", {1, 1, 1});

        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) fail(place, "\"components\" must be a list");
            for (std::size_t i = 0; i < it->size(); ++i) {
                const json& cj = (*it)[i];
                Place cp = place;
                cp.parts.push_back("components[" + std::to_string(i) + "]");
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                    fail(cp, "a component needs a \"type\"");
                const std::string type = cj["type"].get<std::string>();
                auto c = ComponentRegistry::create(type);
                if (!c) fail(cp, "unknown component \"" + type + "\"");
                cp.parts.back() += " " + type;
                if (auto e = cj.find("enabled"); e != cj.end()) {
                    if (!e->is_boolean()) fail(cp, "\"enabled\" must be true or false");
                    c->setEnabled(e->get<bool>());
                }
                Component* raw = c.get();
                o->attachComponent(std::move(c));
                fields.push_back({raw, &cj, cp});
            }
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) fail(place, "\"children\" must be a list");
            for (std::size_t i = 0; i < it->size(); ++i) {
                Place chp = place;
                chp.parts.push_back("children[" + std::to_string(i) + "]");
                build((*it)[i], o, isTemplate, chp, path + "/");
            }
        }
        // Set last: an inactive object's children are still built and reachable.
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) fail(place, "\"active\" must be true or false");
            o->setActive(it->get<bool>());
        }
        return o;
    }

    std::map<std::string, Object*> paths;
    std::vector<PendingFields> fields;
};

void JsonFieldLoader::fail(const std::string& what) {
    reader_.fail(place_, what);
}
World& JsonFieldLoader::world() {
    return reader_.world;
}

// null clears the reference, while a path must resolve: one that names nothing ends the load
// instead of leaving an empty handle.
void JsonFieldLoader::readObject(Handle& h) {
    if (cur().is_null()) {
        h = {};
        return;
    }
    if (!cur().is_string()) fail("expected an object path or null, got " + describe(cur()));
    h = reader_.resolvePath(cur().get<std::string>(), place_)->handle();
}

// Works like readObject, then lets pick choose the component on the object found. typeName serves
// the message when pick returns null.
void JsonFieldLoader::readComponent(Handle& h, Component* (*pick)(Object&), std::string_view typeName) {
    if (cur().is_null()) {
        h = {};
        return;
    }
    if (!cur().is_string()) fail("expected an object path or null, got " + describe(cur()));
    const std::string path = cur().get<std::string>();
    Object* o = reader_.resolvePath(path, place_);
    Component* c = pick(*o);
    if (!c) fail("object \"" + path + "\" has no " + std::string(typeName));
    h = c->handle();
}

// { "target": path, "component": type, "operation": name, "argument": value (optional) }: the
// target must carry the component, and the component must offer the operation for that argument.
void JsonFieldLoader::readOperationCall(OperationCall& call) {
    // The parts are entered in the order the checks need, whatever the order of keys in the file:
    // target gives the object, component is searched on it, and the argument must be known before
    // the operation can be matched.
    beginRecord();
    if (!enter("target")) fail("a call needs a \"target\" (an object path)");
    if (!cur().is_string()) fail("expected an object path, got " + describe(cur()));
    const std::string path = cur().get<std::string>();
    Object* target = reader_.resolvePath(path, place_);
    call.target.setHandle(target->handle());
    leave();

    if (!enter("component")) fail("a call needs a \"component\" (a component type on the target)");
    readString(call.component);
    Component* component = nullptr;
    for (const auto& c : target->components())
        if (c->typeName() == call.component) {
            component = c.get();
            break;
        }
    if (!component) fail("object \"" + path + "\" has no " + call.component);
    leave();

    // A null argument counts as none: given keeps the kind None, which fits an operation without a
    // parameter.
    OperationArg given;
    const bool hasArgument = enter("argument");
    if (hasArgument) {
        const json& a = cur();
        if (a.is_string()) {
            given = OperationArg(a.get<std::string>());
        } else if (a.is_boolean()) {
            given = OperationArg(a.get<bool>());
        } else if (a.is_number_integer()) {
            // Not built through OperationArg(int): 3000000000 would not survive a 32-bit int,
            // while the double keeps it, so that fitsInt can refuse it for an int operation.
            given.kind = ArgKind::Integer;
            given.number = a.get<double>();
        } else if (a.is_number()) {
            given = OperationArg(a.get<double>());
        } else if (!a.is_null()) {
            fail("an argument is a text, a number, true or false, got " + describe(a));
        }
        leave();
    }

    if (!enter("operation")) fail("a call needs an \"operation\"");
    readString(call.operation);
    OperationMatch m = matchOperation(*component, call.operation, given);
    // Failing while still inside "operation" makes the message point at that key. An argument that
    // does not fit is reported at "argument" instead, which is entered again for that purpose and
    // needs no leave, since fail throws.
    if (!m.found) fail(m.error);
    leave();
    if (!m.argument) {
        if (hasArgument) enter("argument");
        fail(m.error);
    }
    // Kept in the operation's own kind: 3 for a float operation is stored as a Number, so the
    // match made again when the call runs finds the same kind in its first pass.
    call.argument = std::move(*m.argument);
    endRecord();
}

std::pair<int, int> lineColumn(const std::string& text, std::size_t byte) {
    int line = 1, col = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return {line, col};
}

}  // namespace

void loadSceneText(World& world, const std::string& text, const std::string& fileName, int sceneId) {
    if (const auto at = tooDeep(text)) {
        auto [line, col] = lineColumn(text, *at);
        throw SceneFileError("Scene file " + fileName + ": line " + std::to_string(line) + ", column " +
                             std::to_string(col) + ": lists and objects nested more than " +
                             std::to_string(kMaxNesting) + " deep");
    }
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        // The parser counts bytes from 1 and lineColumn from 0, hence the subtraction. A count of
        // 0 stays 0 instead of wrapping round to a huge offset.
        auto [line, col] = lineColumn(text, e.byte > 0 ? e.byte - 1 : 0);
        std::string what = e.what();
        // Drops the library's own prefix, whose position would repeat the line and column given
        // here.
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        throw SceneFileError("Scene file " + fileName + ": line " + std::to_string(line) + ", column " +
                             std::to_string(col) + ": " + what);
    }
    Reader r(world, fileName, sceneId);
    // A refused file takes back the clips it registered, like everything else it brought.
    std::optional<Assets> before;
    if (doc.is_object() && doc.contains("animations")) before = world.assets();
    try {
        r.read(doc);
    } catch (...) {
        // Reached for any exception type, including one thrown by a component's own field code,
        // which is then passed on unchanged.
        if (before) world.assets() = std::move(*before);
        throw;
    }
}

void loadSceneFile(World& world, const std::string& path, int sceneId) {
    // Binary mode keeps line endings as they are, so the positions in messages match the bytes of
    // the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneFileError("Scene file " + path + ": cannot be read");
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw SceneFileError("Scene file " + path + ": cannot be read");
    loadSceneText(world, ss.str(), path, sceneId);
}

}  // namespace engine
