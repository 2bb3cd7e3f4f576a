/*
 * Turns a parsed description into a scene pack and vets the result. BuildFromText parses the text
 * and keeps the parse locations for Build, which copies the ready-made scene records, then adds
 * objects, meshes and images in that order. Meshes come after objects so that a chain's bones can
 * find objects already described. Failures in these steps go through Fail, which stores the reason
 * and empties the scene, while Build adds the line of the record at fault when the text is known.
 * Check runs last over the finished scene, because references may point forwards or to records
 * from different sources.
 */
#include "ScenePackBuilder.h"

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/text_format.h>

#include "Engine/Scene/ImagePayload.h"
#include "Engine/Scene/MeshPayload.h"
#include "ImageGenerators.h"
#include "MeshGenerators.h"

namespace ScenePackTool {

namespace {

class CollectErrors final : public google::protobuf::io::ErrorCollector {
public:
  void AddError(int line, int column, const std::string& message) override {
    if (!text.empty()) return;
    // The parser passes line -1 for an error with no place in the text; it becomes 0 here, the
    // value that means no line.
    this->line = line + 1;
    text = "line " + std::to_string(line + 1) + ", column " + std::to_string(column + 1) + ": " + message;
  }
  std::string text;
  int line = 0;
};

// Row-major 4x4 matrices for row vectors, as the scene's objects read them: the builder needs only these few.
using Matrix4 = std::array<float, 16>;

// With row vectors the left factor acts first: v * (a * b) transforms v by a, then by b. The
// result is built in its own array, so an argument may be overwritten with it.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r[i * 4 + j] = a[i * 4 + 0] * b[0 * 4 + j] + a[i * 4 + 1] * b[1 * 4 + j] + a[i * 4 + 2] * b[2 * 4 + j] +
                     a[i * 4 + 3] * b[3 * 4 + j];
  return r;
}

float Radians(float degrees) { return degrees * (3.14159265358979323846f / 180.0f); }

Matrix4 Scaling(float x, float y, float z) { return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}; }
Matrix4 Translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }
// Positive angles, in radians, turn +Y towards +Z: at 90 degrees the row vector (0, 1, 0) picks
// out the second row, (0, 0, 1). RotationY likewise turns +Z towards +X, and RotationZ turns +X
// towards +Y.
Matrix4 RotationX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}
Matrix4 RotationY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}
Matrix4 RotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// A key holds either a full matrix, which wins, or separate scale, rotate and translate parts.
// Unlike in Reject, `error` must not be null here.
bool KeyMatrix(const Key& key, ScenePack::Matrix& out, std::string* error) {
  // add_values appends, so values left in `out` would push the count past 16.
  out.Clear();
  if (key.matrix_size() > 0) {
    if (key.matrix_size() != 16) {
      *error = "a key matrix needs 16 values, not " + std::to_string(key.matrix_size());
      return false;
    }
    for (float v : key.matrix()) out.add_values(v);
    return true;
  }
  // Only an unset component falls back to 1; an explicit 0 is kept and flattens that axis.
  const Vector3& s = key.scale();
  const Matrix4 scale = Scaling(s.has_x() ? s.x() : 1.0f, s.has_y() ? s.y() : 1.0f, s.has_z() ? s.z() : 1.0f);
  const Matrix4 rx = RotationX(Radians(key.rotate().x()));
  const Matrix4 ry = RotationY(Radians(key.rotate().y()));
  const Matrix4 rz = RotationZ(Radians(key.rotate().z()));
  const Matrix4 translation = Translation(key.translate().x(), key.translate().y(), key.translate().z());
  // Scale, then X, Y and Z rotation in degrees, then translation. With scale 2, a Z rotation of 90
  // and a translation of 5 along X, the point (1, 0, 0) goes to (2, 0, 0), (0, 2, 0) and finally
  // (5, 2, 0). Another order would scale or rotate the translation as well.
  const Matrix4 m = Multiply(Multiply(Multiply(Multiply(scale, rx), ry), rz), translation);
  for (float value : m) out.add_values(value);
  return true;
}

// Gives an object without keys the one key that CheckObject demands. It appends, so callers first
// make sure that there is no key yet.
void SetIdentityKey(ScenePack::ObjectProperties& object) {
  ScenePack::MatrixFrame* frame = object.add_matrixframe();
  frame->set_time(0);
  // Indices 0, 5, 10 and 15 are the diagonal of a row-major 4x4 matrix.
  for (int i = 0; i < 16; ++i) frame->mutable_matrix()->add_values(i % 5 == 0 ? 1.0f : 0.0f);
  object.set_animtimestart(0);
  object.set_animtimeend(0);
}

// Looks through the geometry objects only, so a light or camera of the same name is not found;
// Check later rejects such a clash. The pointer refers into `scene` and must not be used after the
// scene is cleared.
ScenePack::GeomObject* FindGeomObject(ScenePack::Scene& scene, const std::string& name) {
  for (ScenePack::GeomObject& object : *scene.mutable_geomobject())
    if (object.object().name() == name) return &object;
  return nullptr;
}

// Makes object and mesh records of the same name meet in one GeomObject, whichever comes first. A
// new object has no transform key yet; the caller has to add one.
ScenePack::GeomObject& GetOrAddGeomObject(ScenePack::Scene& scene, const std::string& name) {
  if (ScenePack::GeomObject* found = FindGeomObject(scene, name)) return *found;
  ScenePack::GeomObject* object = scene.add_geomobject();
  object->mutable_object()->set_name(name);
  return *object;
}

// Returns false so that a check can set its reason and leave in one statement. A null `error` is
// allowed for callers that want only the verdict.
bool Reject(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

bool CheckMatrix(const ScenePack::Matrix& matrix, const std::string& where, std::string* error) {
  if (matrix.values_size() == 16) return true;
  return Reject(error, where + ": a matrix of " + std::to_string(matrix.values_size()) + " values, not 16");
}

bool CheckObject(const ScenePack::ObjectProperties& object, std::string* error) {
  if (object.matrixframe_size() == 0) return Reject(error, "object \"" + object.name() + "\" has no transform key");
  for (int i = 0; i < object.matrixframe_size(); ++i) {
    if (!CheckMatrix(object.matrixframe(i).matrix(), "key " + std::to_string(i) + " of \"" + object.name() + "\"",
                     error))
      return false;
    // Times must strictly rise: 0, 10, 10 fails at key 2, because two keys at one time leave no
    // interval between them.
    if (i > 0 && object.matrixframe(i).time() <= object.matrixframe(i - 1).time())
      return Reject(error, "keys of \"" + object.name() + "\" are not in ascending time");
  }
  return true;
}

}  // namespace

// The scene is emptied on every call, so references into it are dead for the caller, which should
// return at once. m_errorLine is left alone, as the line is known only further up.
bool CScenePackBuilder::Fail(const std::string& reason, ScenePack::Scene& scene) {
  m_error = reason;
  scene.Clear();
  return false;
}

bool CScenePackBuilder::BuildFromText(const std::string& text, const std::filesystem::path& baseDir,
                                      ScenePack::Scene& scene) {
  Source source;
  google::protobuf::TextFormat::Parser parser;
  CollectErrors errors;
  google::protobuf::TextFormat::ParseInfoTree locations;
  parser.RecordErrorsTo(&errors);
  parser.WriteLocationsTo(&locations);
  if (!parser.ParseFromString(text, &source)) {
    Fail(errors.text.empty() ? "cannot parse" : errors.text, scene);
    // Set after Fail, which does not touch the line. It stays 0 if the parser reported nothing.
    m_errorLine = errors.line;
    return false;
  }
  // `locations` is a local, so the member may point to it only while Build runs. When Build is
  // called directly the pointer is null and errors carry no line.
  m_locations = &locations;
  const bool built = Build(source, baseDir, scene);
  m_locations = nullptr;
  return built;
}

bool CScenePackBuilder::Build(const Source& source, const std::filesystem::path& baseDir, ScenePack::Scene& scene) {
  m_error.clear();
  m_errorLine = 0;
  m_inputFiles.clear();
  // The assignment replaces whatever the caller's scene held; the records below are merged into or
  // appended to this copy.
  scene = source.scene();
  // The line of the record that failed, when the records came from text.
  const auto at = [this, &source](const char* field, int index) {
    if (m_locations) {
      const auto* descriptor = source.GetDescriptor()->FindFieldByName(field);
      // `index` picks the occurrence within the repeated field, and a negative line means that no
      // location was recorded. Always returning false lets the loops below write `return at(...)`.
      const google::protobuf::TextFormat::ParseLocation where = m_locations->GetLocation(descriptor, index);
      if (where.line >= 0) m_errorLine = where.line + 1;
    }
    return false;
  };
  for (int i = 0; i < source.object_size(); ++i)
    if (!AddObject(source.object(i), scene)) return at("object", i);
  for (int i = 0; i < source.mesh_size(); ++i)
    if (!AddMesh(source.mesh(i), scene)) return at("mesh", i);
  for (int i = 0; i < source.image_size(); ++i)
    if (!AddImage(source.image(i), baseDir, scene)) return at("image", i);
  std::string reason;
  // No line is set here: a broken reference can involve several records, or one that came with the
  // ready-made scene.
  if (!Check(scene, &reason)) return Fail(reason, scene);
  return true;
}

// Merges into an object of the same name: parent and metadata change only if given, and keys
// replace the old ones as a whole. Two records for one object are therefore no error.
bool CScenePackBuilder::AddObject(const ObjectSource& source, ScenePack::Scene& scene) {
  ScenePack::GeomObject& object = GetOrAddGeomObject(scene, source.name());
  ScenePack::ObjectProperties& properties = *object.mutable_object();
  if (source.has_parent()) properties.set_parentname(source.parent());
  if (source.has_metadata()) properties.set_metadata(source.metadata());
  if (source.key_size() == 0) {
    // Keys that came with the ready-made scene survive a record that gives none.
    if (properties.matrixframe_size() == 0) SetIdentityKey(properties);
    return true;
  }
  properties.clear_matrixframe();
  for (const Key& key : source.key()) {
    ScenePack::MatrixFrame* frame = properties.add_matrixframe();
    frame->set_time(key.time());
    std::string reason;
    if (!KeyMatrix(key, *frame->mutable_matrix(), &reason))
      return Fail("object \"" + source.name() + "\": " + reason, scene);
  }
  // First and last key bound the animation, which relies on ascending times. That order is not
  // tested here but in CheckObject, once everything is built.
  properties.set_animtimestart(source.key(0).time());
  properties.set_animtimeend(source.key(source.key_size() - 1).time());
  return true;
}

bool CScenePackBuilder::AddMesh(const MeshSource& source, ScenePack::Scene& scene) {
  GeneratedMesh generated;
  // Applies only if the record names no vertex format. The chain replaces it below, being a
  // skinned mesh.
  uint32_t defaultFormat = 0x112;
  switch (source.shape_case()) {
    case MeshSource::kBox: {
      const Vector3& size = source.box().size();
      generated = MakeBox(size.has_x() ? size.x() : 1.0f, size.has_y() ? size.y() : 1.0f,
                          size.has_z() ? size.z() : 1.0f);
      break;
    }
    case MeshSource::kSphere:
      generated = MakeSphere(source.sphere().radius(), source.sphere().rings(), source.sphere().segments());
      break;
    case MeshSource::kGrid:
      generated = MakeGrid(source.grid().width(), source.grid().depth(), source.grid().columns(),
                           source.grid().rows());
      break;
    case MeshSource::kCylinder:
      generated = MakeCylinder(source.cylinder().radius(), source.cylinder().height(), source.cylinder().segments(),
                               source.cylinder().rings());
      break;
    case MeshSource::kChain:
      generated = MakeChain(source.chain().length(), source.chain().radius(), source.chain().bones(),
                            source.chain().segments(), source.chain().rings());
      defaultFormat = 0x111C;
      break;
    case MeshSource::SHAPE_NOT_SET:
      return Fail("mesh of \"" + source.object() + "\" names no shape", scene);
  }

  ScenePack::GeomObject& object = GetOrAddGeomObject(scene, source.object());
  // A mesh may name an object that has no record of its own; without this key Check would reject
  // it.
  if (object.object().matrixframe_size() == 0) SetIdentityKey(*object.mutable_object());
  // All meshes of an object gather in its first frame. The frame time counts only for the mesh
  // that creates the frame; later ones join it and theirs is ignored.
  if (object.meshframe_size() == 0) object.add_meshframe()->set_time(source.frametime());
  ScenePack::Mesh* mesh = object.mutable_meshframe(0)->add_mesh();
  if (source.has_material()) mesh->set_materialname(source.material());
  std::string reason;
  const uint32_t format = source.has_vertexformat() ? static_cast<uint32_t>(source.vertexformat()) : defaultFormat;
  if (!EncodeMesh(generated, format, source.color(), *mesh, &reason))
    return Fail("mesh of \"" + source.object() + "\": " + reason, scene);

  if (generated.boneCount > 0) {
    // The chain's bones: each stands one bone length above the one before it.
    const Chain& chain = source.chain();
    // Without an explicit bone parent the first bone hangs beside the mesh object, under the same
    // parent, and not under the mesh object itself.
    const std::string parent = chain.has_boneparent() ? chain.boneparent() : object.object().parentname();
    const float step = chain.length() / static_cast<float>(generated.boneCount);
    // Prefix "Tail" with first bone 3 gives Tail3, Tail4 and so on; without a prefix, object
    // "Rope" gives Rope#Bone0, Rope#Bone1. A prefix lets a chain bind to objects described
    // elsewhere.
    auto boneName = [&](int b) {
      return chain.has_boneprefix() ? chain.boneprefix() + std::to_string(chain.firstbone() + b)
                                    : source.object() + "#Bone" + std::to_string(b);
    };
    for (int b = 0; b < generated.boneCount; ++b) {
      const std::string name = boneName(b);
      // `mesh` and `object` stay valid although AddObject below may add objects to the scene:
      // protobuf keeps repeated messages behind pointers, so growth does not move them.
      ScenePack::Bone* bone = mesh->add_bone();
      bone->set_name(name);
      bone->set_index(b);
      // The mesh still lists the bone, but an object that exists keeps its own keys and parent.
      if (FindGeomObject(scene, name)) continue;
      ObjectSource boneSource;
      boneSource.set_name(name);
      if (b > 0)
        boneSource.set_parent(boneName(b - 1));
      else if (!parent.empty())
        boneSource.set_parent(parent);
      Key* key = boneSource.add_key();
      // The offset is relative to the previous bone, hence `step` and not b * step. Length 6 with
      // 3 bones gives keys at 0, 2 and 2, which put the bones at 0, 2 and 4.
      key->mutable_translate()->set_z(b > 0 ? step : 0.0f);
      // AddObject has already stored the reason and cleared the scene, so `mesh` and `object` must
      // not be used any more.
      if (!AddObject(boneSource, scene)) return false;
    }
  }
  return true;
}

bool CScenePackBuilder::AddImage(const ImageSource& source, const std::filesystem::path& baseDir,
                                 ScenePack::Scene& scene) {
  std::string data;
  if (source.content_case() == ImageSource::kFile) {
    // An absolute file name replaces `baseDir` altogether, as operator/ does for paths.
    const std::filesystem::path path = baseDir / source.file();
    std::ifstream file(path, std::ios::binary);
    if (!file) return Fail("image \"" + source.name() + "\": cannot open " + path.string(), scene);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad()) return Fail("image \"" + source.name() + "\": cannot read " + path.string(), scene);
    data = bytes.str();
    // Recorded only after a full read, so the dependency list names files whose bytes were taken.
    m_inputFiles.push_back(path);
  } else {
    // Tested while the sides are still signed: a negative one would turn into a huge unsigned
    // number in the casts below.
    if (source.width() < 1 || source.height() < 1 || source.width() > MaxImageSide ||
        source.height() > MaxImageSide)
      return Fail("image \"" + source.name() + "\": sides must be 1 to " + std::to_string(MaxImageSide), scene);
    const auto width = static_cast<uint32_t>(source.width()), height = static_cast<uint32_t>(source.height());
    Picture picture;
    // A cell of 0 or less counts as 1. Whatever is neither file nor checker is drawn as a solid
    // picture, including a record with no content set.
    if (source.content_case() == ImageSource::kChecker)
      picture = MakeCheckerPicture(width, height, static_cast<uint32_t>(std::max(1, source.checker().cell())),
                                   source.checker().color0(), source.checker().color1());
    else
      picture = MakeSolidPicture(width, height, source.solid().color());
    // The name decides the encoding of a generated image; `format` and `mipmaps` are read for DDS
    // only.
    switch (ScenePack::GetImageFileTypeFromName(source.name())) {
      case ScenePack::ImageFileType::Dds:
        if (source.has_format() && source.format() != "A8R8G8B8" && source.format() != "DXT1")
          return Fail("image \"" + source.name() + "\": unknown DDS format \"" + source.format() + "\"", scene);
        data = WriteDds(picture, source.format() == "DXT1", source.mipmaps());
        break;
      case ScenePack::ImageFileType::Png: data = WritePng(picture); break;
      case ScenePack::ImageFileType::Tga: data = WriteTga(picture); break;
      default:
        return Fail("image \"" + source.name() + "\": a generated image must be named .dds, .png or .tga", scene);
    }
  }
  // Added once the data is complete. A repeated name is not noticed here but in Check.
  ScenePack::TextureImage* image = scene.add_textureimage();
  image->set_name(source.name());
  image->set_data(std::move(data));
  return true;
}

// Expects a scene that passed Check, since protobuf wants every required field set before it
// serialises.
std::string CScenePackBuilder::Serialize(const ScenePack::Scene& scene) {
  std::string bytes;
  scene.SerializeToString(&bytes);
  return bytes;
}

// Works in two passes: the first collects names and rejects duplicates, the second resolves
// references against the full sets. A child may thus stand before its parent. It stops at the
// first problem.
bool CScenePackBuilder::Check(const ScenePack::Scene& scene, std::string* error) {
  if (!scene.IsInitialized()) return Reject(error, "missing required fields: " + scene.InitializationErrorString());

  // `objects` spans geometry, lights and cameras, so a light and a camera cannot share a name.
  // `geomObjects` is the subset that exclusion lists may refer to.
  std::set<std::string> images, materials, objects, geomObjects;
  for (const ScenePack::TextureImage& image : scene.textureimage()) {
    if (!images.insert(image.name()).second) return Reject(error, "image \"" + image.name() + "\" given twice");
    ScenePack::ImageInfo info;
    if (!ScenePack::ReadImageInfo(image, info, error)) return false;
  }
  for (const ScenePack::Material& material : scene.material()) {
    if (!materials.insert(material.name()).second)
      return Reject(error, "material \"" + material.name() + "\" given twice");
    for (const ScenePack::TextureMap& map : material.texturemap())
      for (const std::string& texture : map.texture())
        if (!images.count(texture))
          return Reject(error, "material \"" + material.name() + "\" uses the missing image \"" + texture + "\"");
  }
  auto addObject = [&](const ScenePack::ObjectProperties& object) {
    if (!objects.insert(object.name()).second) return Reject(error, "object \"" + object.name() + "\" given twice");
    return CheckObject(object, error);
  };
  for (const ScenePack::GeomObject& object : scene.geomobject()) {
    if (!addObject(object.object())) return false;
    geomObjects.insert(object.object().name());
  }
  for (const ScenePack::Light& light : scene.light())
    if (!addObject(light.object())) return false;
  for (const ScenePack::Camera& camera : scene.camera()) {
    if (!addObject(camera.object())) return false;
    if (!CheckMatrix(camera.projectionmatrix(), "projection of \"" + camera.object().name() + "\"", error))
      return false;
  }

  auto checkParent = [&](const ScenePack::ObjectProperties& object) {
    if (object.parentname().empty() || objects.count(object.parentname())) return true;
    return Reject(error, "object \"" + object.name() + "\" has the missing parent \"" + object.parentname() + "\"");
  };
  for (const ScenePack::GeomObject& object : scene.geomobject()) {
    if (!checkParent(object.object())) return false;
    if (!ScenePack::CheckMeshFrames(object, error)) return false;
    for (const ScenePack::MeshFrame& frame : object.meshframe()) {
      for (int m = 0; m < frame.mesh_size(); ++m) {
        const ScenePack::Mesh& mesh = frame.mesh(m);
        const std::string where = "mesh " + std::to_string(m) + " of \"" + object.object().name() + "\"";
        std::string reason;
        // Decoded only to prove that the mesh can be read; the result is dropped.
        ScenePack::CMeshPayload payload;
        if (!payload.Read(mesh, &reason)) return Reject(error, where + ": " + reason);
        // An empty material name is allowed and means that the mesh refers to none.
        if (!mesh.materialname().empty() && !materials.count(mesh.materialname()))
          return Reject(error, where + " uses the missing material \"" + mesh.materialname() + "\"");
        for (const ScenePack::Bone& bone : mesh.bone())
          if (!objects.count(bone.name()))
            return Reject(error, where + " has the missing bone object \"" + bone.name() + "\"");
      }
    }
  }
  for (const ScenePack::Light& light : scene.light()) {
    if (!checkParent(light.object())) return false;
    for (const std::string& name : light.excludedobject())
      if (!geomObjects.count(name))
        return Reject(error, "light \"" + light.object().name() + "\" excludes the missing object \"" + name + "\"");
  }
  for (const ScenePack::Camera& camera : scene.camera())
    if (!checkParent(camera.object())) return false;
  for (const std::string& name : scene.environment().ambientexcludedobject())
    if (!geomObjects.count(name))
      return Reject(error, "the environment excludes the missing object \"" + name + "\"");
  return true;
}

}  // namespace ScenePackTool
