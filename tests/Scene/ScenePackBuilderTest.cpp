/*
 * Runs the mesh generators and the scene pack builder on small inputs and checks the records,
 * error texts and bytes that come out. Most tests pass a text description to Build, which runs a
 * fresh builder and hands back its verdict and error; WithMaterial puts in front the material "M"
 * that the meshes name. The generator tests look at raw vertices and triangles before anything is
 * encoded. The command test starts the tool as a process on files in a TempDir and compares its
 * pack with what the builder serializes in this process. The last test sends a built pack on
 * through the reader, so that writing and reading are held to one format.
 */
#include "ScenePackBuilder.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Engine/Scene/MeshPayload.h"
#include "Engine/Scene/ScenePackReader.h"
#include "MeshGenerators.h"

namespace fs = std::filesystem;

namespace {

// A directory of this test's own, removed at the end.
class TempDir {
public:
  // Must be constructed inside a running test: outside one, current_test_info() is null and has no
  // name to give. The test's name in the path tells apart the directories of tests running side by
  // side.
  TempDir() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string pattern = (fs::temp_directory_path() / (std::string("scenepack-") + info->name() + "-XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer, and
    // `pattern` holds the real path only after the call. ADD_FAILURE is used because the fatal
    // ASSERT macros return from the function, which a constructor does not allow.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary directory";
    m_path = pattern;
  }
  ~TempDir() {
    // The overload with an error code does not report a failed removal by throwing; an exception
    // leaving a destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
  }
  const fs::path& Path() const { return m_path; }

private:
  fs::path m_path;
};

// Writes exactly bytes.size() bytes, zero bytes included, which the PNG header below depends on.
// The stream closes on return, so the file is complete before the builder or the tool opens it.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A file that cannot be opened gives an empty string and no failure of its own, so callers compare
// the content with something that is not empty.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Leaves its enclosing `scene {` to WithMaterial. All four colours, the power and the twoSided
// flag are spelled out because a material that lacks them is refused as incomplete.
const char* const Material = R"(
  material {
    name: "M" power: 1 twoSided: false
    diffuse { r: 1 g: 1 b: 1 a: 1 } ambient { r: 0 g: 0 b: 0 a: 0 }
    specular { r: 0 g: 0 b: 0 a: 0 } emissive { r: 0 g: 0 b: 0 a: 0 }
  })";

// Closes the scene block right after the material, so `rest` stands at the top level of the
// description, where `object`, `mesh` and `image` belong.
std::string WithMaterial(const std::string& rest) { return std::string("scene {") + Material + "}\n" + rest; }

// The builder dies with this call, so its error is copied out first. It is copied on success too,
// which overwrites whatever the caller's string held.
bool Build(const std::string& text, ScenePack::Scene& scene, std::string* error = nullptr,
           const fs::path& base = fs::path()) {
  ScenePackTool::CScenePackBuilder builder;
  const bool ok = builder.BuildFromText(text, base, scene);
  if (error) *error = builder.GetError();
  return ok;
}

std::array<float, 3> Sub(const float* a, const float* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Right-handed product: (1,0,0) with (0,1,0) gives (0,0,1). Swapping the arguments flips the sign,
// and with it every winding check below.
std::array<float, 3> Cross(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float Dot(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

TEST(MeshGenerators, TrianglesFaceOutwardAndNormalsAreUnit) {
  struct Case {
    const char* name;
    ScenePackTool::GeneratedMesh mesh;
    std::array<float, 3> centre;  // outward means away from here; a grid faces +z
    std::size_t vertices, triangles;
  };
  // The counts follow from the arguments. A box has 6 faces of 4 corners and 2 triangles each.
  // Round shapes with 8 segments have 9 columns, as the seam column is stored twice. The sphere's
  // 6 bands would give 2*8*6 triangles, but the two at the poles have one triangle per segment,
  // hence 2*8*5. The cylinder has 3 rings of 9 on its side and 2*9 vertices for its caps. Centres
  // lie halfway up the shapes that start at z = 0, while the grid's lies below its plane so that
  // outward means +z.
  const Case cases[] = {
      {"box", ScenePackTool::MakeBox(1, 2, 3), {0, 0, 0}, 24, 12},
      {"sphere", ScenePackTool::MakeSphere(2, 6, 8), {0, 0, 0}, 7 * 9, 2 * 8 * 5},
      {"cylinder", ScenePackTool::MakeCylinder(0.5f, 3, 8, 2), {0, 0, 1.5f}, 3 * 9 + 2 * 9, 2 * 8 * 2 + 2 * 8},
      {"chain", ScenePackTool::MakeChain(4, 0.25f, 4, 8, 8), {0, 0, 2}, 9 * 9 + 2 * 9, 2 * 8 * 8 + 2 * 8},
      {"grid", ScenePackTool::MakeGrid(20, 10, 4, 2), {0, 0, -1}, 5 * 3, 2 * 4 * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.mesh.vertices.size(), c.vertices);
    // Fatal, because the loop below reads 3 * triangles indices. The vertices are fetched with
    // at(), so an index past the end fails the test instead of reading stray memory.
    ASSERT_EQ(c.mesh.indices.size(), 3 * c.triangles);
    for (std::size_t t = 0; t < c.triangles; ++t) {
      const auto& a = c.mesh.vertices.at(c.mesh.indices[3 * t]);
      const auto& b = c.mesh.vertices.at(c.mesh.indices[3 * t + 1]);
      const auto& d = c.mesh.vertices.at(c.mesh.indices[3 * t + 2]);
      // Front faces wind clockwise seen from outside, so in the right-handed pack world the cross product of
      // the edges points inward.
      const auto inward = Cross(Sub(b.position, a.position), Sub(d.position, a.position));
      // One corner is enough: the product with the face's normal is the same for every point of
      // the triangle's plane.
      const auto out = Sub(a.position, c.centre.data());
      // The comparison is strict, so a triangle without area, whose cross product is zero, fails
      // as well.
      EXPECT_LT(Dot(inward, out), 0.0f) << "triangle " << t;
      // The stored normal agrees with the winding.
      EXPECT_LT(Dot(inward, {a.normal[0], a.normal[1], a.normal[2]}), 0.0f) << "triangle " << t;
    }
    for (const auto& v : c.mesh.vertices)
      EXPECT_NEAR(std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]), 1.0f,
                  1e-5f);
  }
}

// Checks the blend on the generated vertices first, then sends the same mesh through EncodeMesh
// and CMeshPayload to see that positions and bone slots survive the encoding.
TEST(MeshGenerators, ChainBlendsBetweenNeighbouringBones) {
  // Four bones over a length of 4 make each bone one unit long, so the limits 0.5 and 3.5 below
  // are the middles of the first and the last bone.
  const ScenePackTool::GeneratedMesh chain = ScenePackTool::MakeChain(4, 0.25f, 4, 8, 8);
  EXPECT_EQ(chain.boneCount, 4);
  for (const auto& v : chain.vertices) {
    ASSERT_LT(v.slot[0], 4);
    // 255 marks an unused slot. A vertex therefore follows at most two bones, and where there are
    // two, the second is the next one up the chain.
    EXPECT_EQ(v.slot[2], 255);
    EXPECT_EQ(v.slot[3], 255);
    EXPECT_NEAR(v.weight[0] + v.weight[1] + v.weight[2], 1.0f, 1e-6f);
    if (v.slot[1] != 255) {
      EXPECT_EQ(v.slot[1], v.slot[0] + 1);
    }
    // Near the bottom only the first bone moves the tube, near the top only the last.
    if (v.position[2] < 0.5f) {
      EXPECT_EQ(v.slot[0], 0);
    }
    if (v.position[2] > 3.5f) {
      EXPECT_EQ(v.slot[0], 3);
    }
  }
  ScenePack::Mesh mesh;
  std::string error;
  ASSERT_TRUE(ScenePackTool::EncodeMesh(chain, 0x111C, 0xFFFFFFFF, mesh, &error)) << error;
  const char* const boneNames[4] = {"B0", "B1", "B2", "B3"};
  // The bone records are added by hand here, each with an index equal to the slot number the
  // vertices use. In a built scene the builder supplies them.
  for (int b = 0; b < 4; ++b) {
    ScenePack::Bone* bone = mesh.add_bone();
    bone->set_name(boneNames[b]);
    bone->set_index(b);
  }
  ScenePack::CMeshPayload payload;
  ASSERT_TRUE(payload.Read(mesh, &error)) << error;
  EXPECT_EQ(payload.GetVertexCount(), chain.vertices.size());
  // Compared exactly, not nearly: the floats must come back from the payload without any rounding.
  EXPECT_EQ(payload.GetPosition(5)[2], chain.vertices[5].position[2]);
  EXPECT_EQ(payload.GetSkin(5).slot[0], chain.vertices[5].slot[0]);
  // A box has no bones for a skinned format.
  EXPECT_FALSE(ScenePackTool::EncodeMesh(ScenePackTool::MakeBox(1, 1, 1), 0x111C, 0, mesh, &error));
  EXPECT_NE(error.find("skinned"), std::string::npos);
}

// The description leaves two things for the builder to settle. "Crate" is never declared, so an
// object has to be made for it, and both of its meshes must land in that one object. "Tail" is
// declared only after the mesh that names it, so the order of the blocks must not matter.
TEST(ScenePackBuilder, BuildsGeneratedMeshesAndTheirObjects) {
  ScenePack::Scene scene;
  std::string error;
  ASSERT_TRUE(Build(WithMaterial(R"(
    object { name: "Root" }
    mesh { object: "Crate" material: "M" box { size { x: 2 y: 2 z: 2 } } }
    mesh { object: "Crate" material: "M" vertexFormat: 0x352 color: 0x80FF0000 sphere { } }
    mesh { object: "Tail" material: "M" chain { bones: 3 } }
    object { name: "Tail" parent: "Root" }
  )"),
                    scene, &error))
      << error;
  // Root, Tail, Crate and the three bones; the chain's first bone hangs below the chain object's parent.
  ASSERT_EQ(scene.geomobject_size(), 6);
  // A name that is not found is recorded as a failure and object 0 is returned, so the checks can
  // go on. That needs a scene with objects in it, which the fatal size check above ensures. The
  // return type is spelled out to hand back a reference into the scene; a deduced one would copy
  // the object.
  auto find = [&](const std::string& name) -> const ScenePack::GeomObject& {
    for (const auto& object : scene.geomobject())
      if (object.object().name() == name) return object;
    ADD_FAILURE() << name << " is missing";
    return scene.geomobject(0);
  };
  const ScenePack::GeomObject& crate = find("Crate");
  EXPECT_EQ(crate.object().name(), "Crate");
  ASSERT_EQ(crate.meshframe_size(), 1);
  EXPECT_EQ(crate.meshframe(0).time(), 33);
  ASSERT_EQ(crate.meshframe(0).mesh_size(), 2);
  // Without a vertexFormat the shape decides: 0x112 for the box here, 0x111C for the chain below.
  EXPECT_EQ(crate.meshframe(0).mesh(0).vertexformat(), 0x112);
  ScenePack::CMeshPayload payload;
  ASSERT_TRUE(payload.Read(crate.meshframe(0).mesh(1)));
  EXPECT_EQ(payload.GetDiffuse(0), 0x80FF0000u);
  // An object made for a mesh stands at the identity.
  ASSERT_EQ(crate.object().matrixframe_size(), 1);
  EXPECT_EQ(crate.object().matrixframe(0).matrix().values(0), 1.0f);
  EXPECT_EQ(crate.object().matrixframe(0).matrix().values(1), 0.0f);

  const ScenePack::Mesh& tail = find("Tail").meshframe(0).mesh(0);
  EXPECT_EQ(tail.vertexformat(), 0x111C);
  ASSERT_EQ(tail.bone_size(), 3);
  // Without a bonePrefix a bone is named after its mesh's object, then "#Bone" and its number from
  // 0, so two chains in one scene do not share bone names.
  EXPECT_EQ(tail.bone(2).name(), "Tail#Bone2");
  EXPECT_EQ(tail.bone(2).index(), 2);
  const ScenePack::GeomObject& bone = find("Tail#Bone2");
  EXPECT_EQ(bone.object().parentname(), "Tail#Bone1");
  EXPECT_EQ(bone.meshframe_size(), 0);
  // Element 14 is row 3, column 2 (3 * 4 + 2), the z of the translation in a row-vector matrix.
  EXPECT_FLOAT_EQ(bone.object().matrixframe(0).matrix().values(14), 4.0f / 3.0f);
  EXPECT_EQ(find("Tail#Bone0").object().parentname(), "Root");
  EXPECT_EQ(find("Tail").object().parentname(), "Root");
}

// A name is the prefix followed by firstBone plus the bone's position, so position 2 becomes
// "Cat_armature_Tail_3" while its index stays 2, the number the vertices use. boneParent replaces
// the default seen in the test above: the first bone hangs below "Cat_armature", although the
// mesh's own object stays below "Cat_dummy".
TEST(ScenePackBuilder, ChainBonesTakeTheGivenNamesAndParent) {
  ScenePack::Scene scene;
  std::string error;
  ASSERT_TRUE(Build(WithMaterial(R"(
    object { name: "Cat_armature" }
    object { name: "Cat_dummy" }
    mesh { object: "Cat_mesh" material: "M" chain { bones: 3 bonePrefix: "Cat_armature_Tail_" firstBone: 1
                                                    boneParent: "Cat_armature" } }
    object { name: "Cat_mesh" parent: "Cat_dummy" }
  )"),
                    scene, &error))
      << error;
  // The return type is deduced as a std::string by value, so the found name and the empty fallback
  // agree.
  auto parentOf = [&](const std::string& name) {
    for (const auto& object : scene.geomobject())
      if (object.object().name() == name) return object.object().parentname();
    ADD_FAILURE() << name << " is missing";
    return std::string();
  };
  // Points into `scene`, so it holds only while the scene is left unchanged. The null check below
  // has to be fatal, as everything after it follows the pointer.
  const ScenePack::Mesh* mesh = nullptr;
  for (const auto& object : scene.geomobject())
    if (object.object().name() == "Cat_mesh") mesh = &object.meshframe(0).mesh(0);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->bone_size(), 3);
  EXPECT_EQ(mesh->bone(0).name(), "Cat_armature_Tail_1");
  EXPECT_EQ(mesh->bone(2).name(), "Cat_armature_Tail_3");
  EXPECT_EQ(mesh->bone(2).index(), 2);
  EXPECT_EQ(parentOf("Cat_armature_Tail_1"), "Cat_armature");
  EXPECT_EQ(parentOf("Cat_armature_Tail_3"), "Cat_armature_Tail_2");
  EXPECT_EQ(parentOf("Cat_mesh"), "Cat_dummy");
}

// Covers the ways to give a key: nothing but a time, rotation with translation, a partial scale,
// and a full matrix.
TEST(ScenePackBuilder, KeysFromPartsAreRowVectorMatrices) {
  ScenePack::Scene scene;
  std::string error;
  ASSERT_TRUE(Build(R"(
    object {
      name: "Mover"
      key { time: 0 }
      key { time: 33 rotate { z: 90 } translate { x: 1 y: 2 z: 3 } }
      key { time: 67 scale { x: 2 } }
      key { time: 100 matrix: [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1] }
    })",
                    scene, &error))
      << error;
  const ScenePack::ObjectProperties& object = scene.geomobject(0).object();
  // The animation range is not in the description; it comes from the first and the last key, 0 and
  // 100.
  EXPECT_EQ(object.animtimestart(), 0);
  EXPECT_EQ(object.animtimeend(), 100);
  ASSERT_EQ(object.matrixframe_size(), 4);
  const auto& turned = object.matrixframe(1).matrix();
  // A quarter turn about z takes x to y: the first row is (0, 1, 0).
  const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  // Compared with a tolerance, since the cosine of 90 degrees computed from a rounded pi is tiny
  // but not exactly zero. The translation 1, 2, 3 sits in elements 12 to 14, the last row.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(turned.values(i), expected[i], 1e-6f) << i;
  // Only x is given, so element 0 is 2 and the y scale at element 5 has to default to 1; a default
  // of 0 would flatten the object.
  EXPECT_EQ(object.matrixframe(2).matrix().values(0), 2.0f);
  EXPECT_EQ(object.matrixframe(2).matrix().values(5), 1.0f);
  EXPECT_EQ(object.matrixframe(3).matrix().values(13), 6.0f);
}

// Each text must fail, and its error must contain `reason`. Only a telling fragment is compared,
// so the rest of a message can be reworded without touching the table.
TEST(ScenePackBuilder, RejectsBadDescriptionsWithTheirReason) {
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  };
  const Case cases[] = {
      {"syntax error", "scene { material { name: \"M\" \n power: }", "line 2"},
      {"unknown field", "scene { colour: 1 }", "colour"},
      {"missing required field", "scene { material { name: \"M\" } }", "missing required fields"},
      {"mesh without a shape", WithMaterial("mesh { object: \"A\" }"), "names no shape"},
      {"missing material", "mesh { object: \"A\" material: \"Nope\" box {} }", "missing material \"Nope\""},
      {"skinned format on a box", WithMaterial("mesh { object: \"A\" vertexFormat: 0x111C box {} }"), "skinned"},
      {"vertex format without a layout", "mesh { object: \"A\" vertexFormat: 0x10 box {} }", "no position"},
      {"missing image", R"(scene { material { name: "M" power: 1 twoSided: false
         diffuse { r: 1 g: 1 b: 1 a: 1 } ambient { r: 0 g: 0 b: 0 a: 0 }
         specular { r: 0 g: 0 b: 0 a: 0 } emissive { r: 0 g: 0 b: 0 a: 0 }
         textureMap { typeName: "Diffuse" texCoordChannel: 0 texture: "gone.dds" } } })",
       "missing image \"gone.dds\""},
      {"object given twice",
       "scene { geomObject { object { name: \"A\" } } geomObject { object { name: \"A\" } } } object { name: \"A\" }",
       "given twice"},
      {"missing parent", "object { name: \"A\" parent: \"B\" }", "missing parent \"B\""},
      {"object without keys", "scene { geomObject { object { name: \"A\" } } }", "no transform key"},
      {"matrix of 15 values", "object { name: \"A\" key { matrix: [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0] } }",
       "16 values"},
      {"record matrix of 17 values",
       "scene { geomObject { object { name: \"A\" matrixFrame { time: 0 matrix { values: [1,0,0,0,0,1,0,0,0,0,1,0,0,"
       "0,0,1,1] } } } } }",
       "17 values"},
      {"keys out of order", "object { name: \"A\" key { time: 33 } key { time: 0 } }", "ascending"},
      {"image of an unknown kind", "image { name: \"a.gif\" solid {} }", ".dds, .png or .tga"},
      {"image too large", "image { name: \"a.png\" width: 20000 solid {} }", "sides must be"},
      {"missing image file", "image { name: \"a.png\" file: \"not-there.png\" }", "cannot open"},
      {"unknown DDS format", "image { name: \"a.dds\" format: \"DXT9\" solid {} }", "DXT9"},
      {"light excluding a missing object", R"(scene { light { object { name: "L"
         matrixFrame { time: 0 matrix { values: [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1] } } }
         type: POINT diffuse { r: 1 g: 1 b: 1 a: 0 } specular { r: 1 g: 1 b: 1 a: 0 }
         ambient { r: 0 g: 0 b: 0 a: 0 } excludedObject: "Ghost" } })",
       "missing object \"Ghost\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScenePack::Scene scene;
    std::string error;
    EXPECT_FALSE(Build(c.text, scene, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A size of zero means that no field is set: a failed build hands back nothing, not even the
    // parts it had read before the error.
    EXPECT_EQ(scene.ByteSizeLong(), 0u);
  }
}

TEST(ScenePackBuilder, ReadsImageFilesBesideTheDescription) {
  TempDir dir;
  // The length is passed because the literal contains zero bytes and would otherwise end at the
  // first one. 29 is the 8-byte signature, 8 bytes of chunk length and type, and 13 bytes of IHDR
  // data. No pixels follow, so the builder has to accept the image on its header.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x03\x08\x06\0\0\0", 29);
  // Must come before the write, since opening a file does not create its directory.
  fs::create_directories(dir.Path() / "images");
  WriteFile(dir.Path() / "images" / "bark.png", png);
  // Uses its own builder instead of Build, because GetInputFiles is asked after the build.
  ScenePackTool::CScenePackBuilder builder;
  ScenePack::Scene scene;
  ASSERT_TRUE(builder.BuildFromText("image { name: \"bark.png\" file: \"images/bark.png\" }", dir.Path(), scene))
      << builder.GetError();
  ASSERT_EQ(scene.textureimage_size(), 1);
  EXPECT_EQ(scene.textureimage(0).data(), png);
  // `name` is what the scene stores, `file` is where the bytes come from, relative to the base
  // directory. The list holds the joined path, which is what a dependency file needs.
  ASSERT_EQ(builder.GetInputFiles().size(), 1u);
  EXPECT_EQ(builder.GetInputFiles()[0], dir.Path() / "images" / "bark.png");
}

// The order of the runs matters: the good one leaves a pack behind, and the bad one then writes to
// the same output path and must not change it.
TEST(ScenePackBuilder, CommandWritesThePackOrLeavesTheOldOneAlone) {
  TempDir dir;
  const fs::path good = dir.Path() / "good.txt", bad = dir.Path() / "bad.txt", pack = dir.Path() / "OUT.SSS";
  const std::string description = WithMaterial("mesh { object: \"A\" material: \"M\" grid { } }");
  WriteFile(good, description);
  WriteFile(bad, "mesh { object: \"A\" material: \"Missing\" grid { } }");
  const std::string tool = FERNMOOR_SCENEPACK_TOOL;
  // The quotes keep paths with spaces in one piece for the shell. Each run truncates the stderr
  // file, so it holds the messages of the latest run alone. The result is the shell's status,
  // which is compared with zero and nothing else.
  auto run = [&](const fs::path& input) {
    const std::string command = "'" + tool + "' --output '" + pack.string() + "' --depfile '" + pack.string() +
                                ".d' '" + input.string() + "' 2>'" + (dir.Path() / "stderr").string() + "'";
    return std::system(command.c_str());
  };

  ASSERT_EQ(run(good), 0) << ReadFile(dir.Path() / "stderr");
  ScenePack::Scene expected;
  ASSERT_TRUE(Build(description, expected));
  const std::string written = ReadFile(pack);
  // Holds the tool and the in-process builder to the same bytes for the same text, so serializing
  // has to give the same result in two processes.
  EXPECT_EQ(written, ScenePackTool::CScenePackBuilder::Serialize(expected));
  EXPECT_NE(ReadFile(pack.string() + ".d").find(good.string()), std::string::npos);

  // A bad description fails with its reason and keeps the earlier pack as it was.
  EXPECT_NE(run(bad), 0);
  EXPECT_NE(ReadFile(dir.Path() / "stderr").find("missing material \"Missing\""), std::string::npos);
  EXPECT_EQ(ReadFile(pack), written);
  // Nothing under the temporary name may remain beside the pack after a failed run.
  EXPECT_FALSE(fs::exists(pack.string() + ".tmp"));
}

// The images cover both a .dds with mipmaps and a .png with uneven sides, so the checks see more
// than one kind of image.
TEST(ScenePackBuilder, BuiltPackPassesTheReaderAndTheChecks) {
  ScenePack::Scene built;
  std::string error;
  ASSERT_TRUE(Build(WithMaterial(R"(
    mesh { object: "A" material: "M" cylinder { } }
    image { name: "a.dds" checker { } mipmaps: true }
    image { name: "b.png" width: 3 height: 5 solid { color: 0x12345678 } }
  )"),
                    built, &error))
      << error;
  const std::string bytes = ScenePackTool::CScenePackBuilder::Serialize(built);
  ScenePack::Scene read;
  ScenePack::CScenePackReader reader;
  ASSERT_TRUE(reader.Parse("A.SSS", bytes.data(), bytes.size(), read)) << reader.GetError();
  // Checks the scene that was read, not the one that was built, so anything lost on the way
  // through the bytes would show here.
  EXPECT_TRUE(ScenePackTool::CScenePackBuilder::Check(read, &error)) << error;
  // Writing the scene again must give the same bytes, which shows that the reader dropped and
  // reordered nothing.
  EXPECT_EQ(read.SerializeAsString(), bytes);
}
