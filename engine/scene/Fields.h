#pragma once
// A type's field list, and the jobs that walk it: loading from scene data, cloning, remapping
// a clone's references, and listing the fields. A component (or a plain record nested in one,
// such as a page or a sound group) lists its fields once, as member pointers:
//
//   template <class V>
//   static void fields(V& v) {
//       v("objeto", &ON_OFF::objeto);           // scene data: loaded, cloned, remapped
//       v.cloned("OnDone", &ON_OFF::OnDone);    // set by code: cloned and remapped, never loaded
//       v.runtime("cells", &Board::cells);      // runtime state: listed, never loaded or cloned
//   }
//
// A clone is a default-constructed instance that receives the scene and cloned fields of the
// original; runtime fields and members not in the list keep their defaults. Unlisted members
// are runtime state as well: `runtime` names those worth showing (references above all), so the
// listing shows them and the clone test checks that clones start them fresh. Records are values: a listed
// record (or list of records) is copied whole and its references remapped through its own list.
#include <cassert>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/scene/Component.h"

namespace engine {

class World;
struct OperationCall;
struct OperationArg;

// Scene assets (sprites, clips, fonts) are shared, immutable and found by name.
template <class T>
using Asset = std::shared_ptr<const T>;

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsAsset : std::false_type {};
template <class T>
struct IsAsset<std::shared_ptr<const T>> : std::true_type {};

// An enumeration that scenes name declares `std::span<const char* const> enumNames(E)`.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    enumNames(e);
};

// Accepts any list; only used to ask whether a type has one.
struct FieldProbe {
    template <class B, class M>
    void operator()(const char*, M B::*) {}
    template <class B, class M>
    void cloned(const char*, M B::*) {}
    template <class B, class M>
    void runtime(const char*, M B::*) {}
};

template <class T>
concept HasFields = requires(FieldProbe& p) {
    T::fields(p);
};

// The instance a job is walking; a nested record becomes the instance while its list runs.
class FieldWalk {
protected:
    template <class B, class M>
    M& at(M B::*m) const {
        assert(type_ && *type_ == typeid(B) && "a field list names members of its own type");
        return static_cast<B*>(target_)->*m;
    }
    template <class T, class V>
    void walk(V& v, T& obj) {
        void* savedTarget = target_;
        const std::type_info* savedType = type_;
        target_ = &obj;
        type_ = &typeid(T);
        T::fields(v);
        target_ = savedTarget;
        type_ = savedType;
    }

private:
    void* target_ = nullptr;
    const std::type_info* type_ = nullptr;
};

// Reads field values from scene data; the scene file reader implements the cursor.
class FieldLoader : protected FieldWalk {
public:
    virtual ~FieldLoader() = default;

    template <class T>
    void load(T& obj) {
        walk(*this, obj);
    }

    template <class B, class M>
    void operator()(const char* name, M B::*m) {
        if (!enter(name)) return;  // not given: the declared default stands
        read(at(m));
        leave();
    }
    // Never scene data: an unknown key if a file names them.
    template <class B, class M>
    void cloned(const char*, M B::*) {}
    template <class B, class M>
    void runtime(const char*, M B::*) {}

    template <class T>
    void read(T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            readBool(value);
        } else if constexpr (std::is_enum_v<T>) {
            static_assert(NamedEnum<T>, "an enum field needs enumNames(E)");
            int v = static_cast<int>(value);
            readEnum(v, enumNames(value));
            value = static_cast<T>(v);
        } else if constexpr (std::is_integral_v<T>) {
            long long v = 0;
            readInteger(v);
            value = static_cast<T>(v);
        } else if constexpr (std::is_floating_point_v<T>) {
            double v = 0;
            readNumber(v);
            value = static_cast<T>(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
            readString(value);
        } else if constexpr (std::is_same_v<T, Vec2>) {
            readFloats({&value.x, &value.y});
        } else if constexpr (std::is_same_v<T, Vec3>) {
            readFloats({&value.x, &value.y, &value.z});
        } else if constexpr (std::is_same_v<T, Color>) {
            readColor(value);
        } else if constexpr (std::is_same_v<T, Rect>) {
            readFloats({&value.x, &value.y, &value.width, &value.height});
        } else if constexpr (std::is_same_v<T, Ref<Object>>) {
            Handle h;
            readObject(h);
            value.setHandle(h);
        } else if constexpr (IsRef<T>::value) {
            using C = std::remove_pointer_t<decltype(value.get())>;
            Handle h;
            readComponent(
                h, [](Object& o) -> Component* { return o.getComponent<C>(); }, C::kTypeName);
            value.setHandle(h);
        } else if constexpr (IsAsset<T>::value) {
            using A = typename T::element_type;
            value = findAsset<std::remove_const_t<A>>(readAssetName());
        } else if constexpr (IsVector<T>::value) {
            const std::size_t n = size();
            value.clear();
            value.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                enterIndex(i);
                read(value[i]);
                leave();
            }
        } else if constexpr (std::is_same_v<T, OperationCall>) {
            readOperationCall(value);
        } else if constexpr (HasFields<T>) {
            beginRecord();
            walk(*this, value);
            endRecord();
        } else {
            static_assert(sizeof(T) == 0, "field type the scene reader does not know");
        }
    }

    // Ends the load with a message naming the file and the current place.
    [[noreturn]] virtual void fail(const std::string& what) = 0;

protected:
    virtual bool enter(const char* name) = 0;
    virtual void enterIndex(std::size_t i) = 0;
    virtual void leave() = 0;
    virtual std::size_t size() = 0;
    virtual void beginRecord() = 0;  // an object node: its unknown keys are errors
    virtual void endRecord() = 0;
    virtual void readBool(bool& v) = 0;
    virtual void readInteger(long long& v) = 0;
    virtual void readNumber(double& v) = 0;
    virtual void readString(std::string& v) = 0;
    virtual void readEnum(int& v, std::span<const char* const> names) = 0;
    virtual void readFloats(std::initializer_list<float*> parts) = 0;
    virtual void readColor(Color& c) = 0;
    virtual void readObject(Handle& h) = 0;
    virtual void readComponent(Handle& h, Component* (*pick)(Object&), std::string_view typeName) = 0;
    virtual std::string readAssetName() = 0;
    // A call of a control's list (Operations.h), checked against the target's operations.
    virtual void readOperationCall(OperationCall& call) = 0;
    virtual World& world() = 0;

    template <class A>
    std::shared_ptr<const A> findAsset(const std::string& name);
};

// Copies the listed fields of one instance into another of the same type (a fresh clone).
class FieldCopier {
public:
    FieldCopier(const void* from, void* to) : from_(from), to_(to) {}

    template <class B, class M>
    void operator()(const char*, M B::*m) {
        static_cast<B*>(to_)->*m = static_cast<const B*>(from_)->*m;
    }
    template <class B, class M>
    void cloned(const char* name, M B::*m) {
        (*this)(name, m);
    }
    template <class B, class M>
    void runtime(const char*, M B::*) {}

private:
    const void* from_;
    void* to_;
};

// Points references of a fresh clone that pointed into the template at the clone's parts.
// References to anything outside the template are left as they are.
class RefRemapper : protected FieldWalk {
public:
    explicit RefRemapper(const std::unordered_map<std::uint64_t, Handle>& map) : map_(map) {}

    template <class T>
    void remap(T& obj) {
        walk(*this, obj);
    }
    template <class B, class M>
    void operator()(const char*, M B::*m) {
        visit(at(m));
    }
    template <class B, class M>
    void cloned(const char*, M B::*m) {
        visit(at(m));
    }
    template <class B, class M>
    void runtime(const char*, M B::*) {}  // not copied into a clone: nothing to redirect

    template <class T>
    void visit(T& value) {
        if constexpr (IsRef<T>::value) {
            auto it = map_.find(key(value.handle()));
            if (it != map_.end()) value.setHandle(it->second);
        } else if constexpr (IsVector<T>::value) {
            if constexpr (!std::is_same_v<typename T::value_type, bool>)
                for (auto& e : value) visit(e);
        } else if constexpr (HasFields<T>) {
            walk(*this, value);
        }
    }

    static std::uint64_t key(Handle h) { return (std::uint64_t{h.generation} << 32) | h.index; }

private:
    const std::unordered_map<std::uint64_t, Handle>& map_;
};

// One listed field of a component type: its name, whether it is runtime state, and its value
// on an instance of the type as text (numbers, names, "Board/Cell (Tablero)" for references).
enum class FieldKind { Scene, Cloned, Runtime };

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Scene;
    std::function<std::string(const Component&)> text;
};

namespace detail {
std::string numberText(double v);
std::string refText(Handle h, std::string_view typeName);
std::string operationArgText(const OperationArg& a);
std::string vec(std::initializer_list<float> parts);
}  // namespace detail

// A field value as text, for listings and for comparing an instance with its clone.
template <class T>
std::string fieldText(const T& value);

// Lists a type's fields.
class FieldLister {
public:
    explicit FieldLister(std::vector<FieldInfo>& out) : out_(out) {}

    template <class B, class M>
    void operator()(const char* name, M B::*m) {
        add(name, FieldKind::Scene, m);
    }
    template <class B, class M>
    void cloned(const char* name, M B::*m) {
        add(name, FieldKind::Cloned, m);
    }
    template <class B, class M>
    void runtime(const char* name, M B::*m) {
        add(name, FieldKind::Runtime, m);
    }

private:
    template <class B, class M>
    void add(const char* name, FieldKind kind, M B::*m) {
        static_assert(std::is_base_of_v<Component, B>, "records are listed through their component");
        out_.push_back({name, kind, [m](const Component& c) { return fieldText(static_cast<const B&>(c).*m); }});
    }
    std::vector<FieldInfo>& out_;
};

// A record's listed fields as "{name: value, ...}".
class RecordText : protected FieldWalk {
public:
    template <class T>
    std::string of(const T& record) {
        walk(*this, const_cast<T&>(record));
        return text_ + "}";
    }
    template <class B, class M>
    void operator()(const char* name, M B::*m) {
        text_ += (text_.size() > 1 ? ", " : "") + std::string(name) + ": " + fieldText(at(m));
    }
    template <class B, class M>
    void cloned(const char* name, M B::*m) {
        (*this)(name, m);
    }
    template <class B, class M>
    void runtime(const char*, M B::*) {}

private:
    std::string text_ = "{";
};

template <class T>
std::string fieldText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        if constexpr (NamedEnum<T>) {
            auto names = enumNames(value);
            const auto i = static_cast<std::size_t>(value);
            if (i < names.size()) return names[i];
        }
        return std::to_string(static_cast<long long>(value));
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return detail::numberText(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "\"" + value + "\"";
    } else if constexpr (std::is_same_v<T, Vec2>) {
        return detail::vec({value.x, value.y});
    } else if constexpr (std::is_same_v<T, Vec3>) {
        return detail::vec({value.x, value.y, value.z});
    } else if constexpr (std::is_same_v<T, Color>) {
        return detail::vec({value.r, value.g, value.b, value.a});
    } else if constexpr (std::is_same_v<T, Rect>) {
        return detail::vec({value.x, value.y, value.width, value.height});
    } else if constexpr (std::is_same_v<T, Ref<Object>>) {
        return detail::refText(value.handle(), {});
    } else if constexpr (IsRef<T>::value) {
        using C = std::remove_pointer_t<decltype(value.get())>;
        return detail::refText(value.handle(), C::kTypeName);
    } else if constexpr (IsAsset<T>::value) {
        if (!value) return "none";
        return "asset@" + std::to_string(reinterpret_cast<std::uintptr_t>(value.get()));
    } else if constexpr (IsVector<T>::value) {
        std::string s = "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            s += (i ? ", " : "") + fieldText(static_cast<typename T::value_type>(value[i]));
        return s + "]";
    } else if constexpr (std::is_same_v<T, OperationArg>) {
        return detail::operationArgText(value);
    } else if constexpr (HasFields<T>) {
        return RecordText().of(value);
    } else if constexpr (requires { value.size(); }) {
        return std::to_string(value.size()) + " entries";  // a listener list set by code
    } else {
        static_assert(sizeof(T) == 0, "field type the listing does not know");
    }
}

template <class Derived>
std::unique_ptr<Component> Behaviour<Derived>::clone() const {
    auto copy = std::make_unique<Derived>();
    FieldCopier copier(static_cast<const Derived*>(this), copy.get());
    Derived::fields(copier);
    return copy;
}
template <class Derived>
void Behaviour<Derived>::loadFields(FieldLoader& v) {
    v.load(static_cast<Derived&>(*this));
}
template <class Derived>
void Behaviour<Derived>::remapRefs(RefRemapper& v) {
    v.remap(static_cast<Derived&>(*this));
}
template <class Derived>
void Behaviour<Derived>::listFields(std::vector<FieldInfo>& out) const {
    FieldLister lister(out);
    Derived::fields(lister);
}

}  // namespace engine

#include "engine/scene/Assets.h"

template <class A>
std::shared_ptr<const A> engine::FieldLoader::findAsset(const std::string& name) {
    auto a = assetsOf(world()).template find<A>(name);
    if (!a) fail("no asset named \"" + name + "\"");
    return a;
}

// Behaviour<T>'s operation hooks, which need the named enumerations above.
#include "engine/scene/Operations.h"
