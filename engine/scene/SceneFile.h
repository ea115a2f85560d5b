#pragma once
// Scenes as data. A scene file is JSON:
//   { "animations": [ clip... ], "templates": [ object... ], "objects": [ object... ] }
//   clip: { "name": "PopUp", "length": 0.8, "wrapMode": "Once",
//           "tracks": [ { "path": "Label", "property": "Alpha",
//                         "keys": [ { "time": 0, "value": 1 }, { "time": 0.8, "value": 0 } ] } ] }
//   object: { "name": "Board", "tag": "Untagged", "layer": 0, "active": true,
//             "position": [x, y, z], "rotation": [x, y, z] (degrees), "scale": [x, y, z],
//             "components": [ { "type": "Tablero", "enabled": true, "numFilas": 8, ... } ],
//             "children": [ object... ] }
// A component's other keys are its fields. A reference is a path of object names from a root
// of this file ("Canvas/Score"), or "template:Name/child" for a template, or null; a path not
// in this file is looked up in the scenes already loaded. Assets are named by strings.
// The clips become assets of the world under their names before any field is read, so the
// file's components may name them; two clips of one name, or a track without keys or with keys
// out of time order, refuse the file. A clip named like one loaded before replaces it.
// A file that does not parse, names an unknown component or field, or points at a missing
// object is refused whole, with a message naming the file and the place.
#include <stdexcept>
#include <string>

namespace engine {

class World;

class SceneFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the file into the scene being built (World::buildScene calls this through the
// scene's source); throws SceneFileError before anything of the scene becomes live.
void loadSceneFile(World& world, const std::string& path, int sceneId);
void loadSceneText(World& world, const std::string& text, const std::string& fileName, int sceneId);

}  // namespace engine
