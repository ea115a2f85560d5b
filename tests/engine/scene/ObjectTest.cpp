#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Fields.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

class Base : public Behaviour<Base> {
public:
    static constexpr const char* kTypeName = "Base";
};
class Derived : public Base {};

// An interface that is not a component, and a component whose Component part does not start
// the object: a cast has to move the pointer.
class Listener {
public:
    virtual ~Listener() = default;
    int heard = 0;
};
class Padding {
public:
    virtual ~Padding() = default;
    double fill[3] = {1, 2, 3};
};
class Offset : public Padding, public Behaviour<Offset>, public Listener {
public:
    static constexpr const char* kTypeName = "Offset";
};

// Enough distinct types that some of them share a slot of the lookup table.
template <int N>
class Many : public Behaviour<Many<N>> {
public:
    static constexpr const char* kTypeName = "Many";
    int n = N;
};

template <int... N>
void addMany(Object& o, std::integer_sequence<int, N...>) {
    (o.addComponent<Many<N>>(), ...);
}

// Each type is found on the object that has it, as itself, and not on the one without it.
template <int N>
void expectOne(const Object& o, const Object& none) {
    auto* found = o.getComponent<Many<N>>();
    EXPECT_EQ(found, dynamic_cast<Many<N>*>(o.components()[N].get()));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->n, N);
    EXPECT_EQ(none.getComponent<Many<N>>(), nullptr);
}

template <int... N>
void expectMany(const Object& o, const Object& none, std::integer_sequence<int, N...>) {
    (expectOne<N>(o, none), ...);
}

}  // namespace

// Lookups by type give what dynamic_cast gives, however the table of earlier answers was filled:
// bases find derived types, a derived type is not found on its base, casts that move the pointer
// land on the right part, and types that share a slot keep their own answers.
TEST(Object, GetComponentFindsByTypeAsADynamicCastWould) {
    World world;
    Object* plain = world.createObject("plain");
    Object* derived = world.createObject("derived");
    Object* offset = world.createObject("offset");
    Base* b = plain->addComponent<Base>();
    Derived* d = derived->addComponent<Derived>();
    Offset* off = offset->addComponent<Offset>();

    for (int round = 0; round < 2; ++round) {  // the second round reads the remembered answers
        EXPECT_EQ(plain->getComponent<Base>(), b);
        EXPECT_EQ(plain->getComponent<Derived>(), nullptr);
        EXPECT_EQ(derived->getComponent<Base>(), d);
        EXPECT_EQ(derived->getComponent<Derived>(), d);
        EXPECT_EQ(derived->getComponent<Offset>(), nullptr);
        EXPECT_EQ(offset->getComponent<Offset>(), off);
        Listener* l = offset->getComponent<Listener>();
        ASSERT_EQ(l, static_cast<Listener*>(off));
        l->heard = 7;
        EXPECT_EQ(off->heard, 7);
        EXPECT_EQ(plain->getComponent<Listener>(), nullptr);
        EXPECT_EQ(offset->getComponents<Component>().size(), 1u);
        EXPECT_EQ(derived->getComponents<Base>(), std::vector<Base*>{d});
    }

    Object* many = world.createObject("many");
    constexpr auto kinds = std::make_integer_sequence<int, 48>{};
    addMany(*many, kinds);
    for (int round = 0; round < 2; ++round) expectMany(*many, *plain, kinds);
    // The earlier types still answer right after the table was churned by the many.
    EXPECT_EQ(derived->getComponent<Base>(), d);
    EXPECT_EQ(plain->getComponent<Derived>(), nullptr);
    EXPECT_EQ(offset->getComponent<Listener>(), static_cast<Listener*>(off));
}
