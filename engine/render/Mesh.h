#pragma once
// Meshes: a mesh filter holds the geometry (vertices, colours, texture coordinates, triangles);
// a mesh renderer draws it with its first material. Materials are assets shared between the
// renderers that name them; a renderer's material() gives it a copy of its own to change.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Fields.h"

namespace engine {

struct Material {
    std::string name;
    std::string shader = "Sprites/Default";  // the painters draw textured, vertex-coloured triangles
    Asset<Sprite> mainTexture;               // none: the vertex colours alone
    // Changeable on the shared material itself (a scrolling texture): every renderer that draws
    // with this material shows the new offset. The rest of a shared material stays as loaded.
    mutable Vec2 mainTextureOffset;
    Vec2 mainTextureScale{1, 1};
    Color color = Color::white();

    template <class V>
    static void fields(V& v) {
        v("name", &Material::name);
        v("shader", &Material::shader);
        v("mainTexture", &Material::mainTexture);
        v("mainTextureOffset", &Material::mainTextureOffset);
        v("mainTextureScale", &Material::mainTextureScale);
        v("color", &Material::color);
    }
};

struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<Color> colors;   // per vertex; missing ones are white
    std::vector<Vec2> uv;        // per vertex, (0, 0) the texture's bottom left; missing ones are (0, 0)
    std::vector<int> triangles;  // three vertex indices each, counter-clockwise or not

    template <class V>
    static void fields(V& v) {
        v("vertices", &Mesh::vertices);
        v("colors", &Mesh::colors);
        v("uv", &Mesh::uv);
        v("triangles", &Mesh::triangles);
    }
};

class MeshFilter : public Behaviour<MeshFilter> {
public:
    static constexpr const char* kTypeName = "MeshFilter";
    Mesh mesh;

    template <class V>
    static void fields(V& v) {
        v("mesh", &MeshFilter::mesh);
    }
};

class MeshRenderer : public Behaviour<MeshRenderer> {
public:
    static constexpr const char* kTypeName = "MeshRenderer";
    std::vector<Asset<Material>> sharedMaterials;  // the first draws the mesh
    int sortingOrder = 0;

    template <class V>
    static void fields(V& v) {
        v("sharedMaterials", &MeshRenderer::sharedMaterials);
        v("sortingOrder", &MeshRenderer::sortingOrder);
    }

    // The first material (nullptr without one).
    Asset<Material> sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
    void setSharedMaterial(Asset<Material> m);
    // This renderer's own copy of its first material, made on first use (a fresh material when
    // it has none); changing it changes no other renderer.
    Material& material();
    // The list of materials, and a new one (an empty list draws nothing).
    const std::vector<Asset<Material>>& materials() const { return sharedMaterials; }
    void setMaterials(std::vector<Asset<Material>> list);

private:
    std::shared_ptr<Material> own_;  // what material() hands out; also sharedMaterials[0]
};

}  // namespace engine
