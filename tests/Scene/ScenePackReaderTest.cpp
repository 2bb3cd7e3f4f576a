/*
 * Feeds hand-made wire bytes to the scene pack reader and checks what it accepts, what it skips
 * and how it words a refusal. Records are composed from the inside out with the WireWriter.h
 * helpers, each wrapped in the field of the record around it, and go to Parse, which runs a fresh
 * reader with the default limits. Tests of the size and depth limits make their own readers
 * instead. The last test reads packs from the test pack directory, once from a buffer and once in
 * pieces from a stream, and expects the same scene.
 */
#include "Engine/Scene/ScenePackReader.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include "WireWriter.h"

using namespace SceneTest;

namespace {

// All sixteen differ, so a value that is lost, repeated or out of place changes a comparison.
const float Values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Field 1 is the name and field 5 a matrix frame, which holds its time in field 1 and its matrix
// in field 2. An empty `matrix` still writes the field, giving a matrix that is present but has no
// values.
std::string ObjectProperties(const std::string& name, const std::string& matrix) {
  return BytesField(1, name) + BytesField(5, VarintField(1, 0) + BytesField(2, matrix));
}

// A scene with one geometry object whose only key holds `matrix` (wire bytes of a Matrix record).
std::string SceneWithMatrix(const std::string& matrix) {
  return BytesField(3, BytesField(1, ObjectProperties("Box", matrix)));
}

// The name "TEST.SSS" is what the error tests look for in the message. The error is copied out
// before the reader goes away, on success as well.
bool Parse(const std::string& bytes, ScenePack::Scene& scene, std::string* error = nullptr) {
  ScenePack::CScenePackReader reader;
  const bool ok = reader.Parse("TEST.SSS", bytes.data(), bytes.size(), scene);
  if (error) *error = reader.GetError();
  return ok;
}

// A missing file comes back as an empty string, and an empty string parses as an empty scene.
// Callers therefore have to check for content, not just for a successful parse.
std::string ReadPack(const std::string& name) {
  std::ifstream file(std::string(FERNMOOR_TEST_PACK_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The alpha is written although it is 0: a required field has to be present, whatever its value.
// The other three channels differ, so a mix-up of channels would show.
std::string Color() { return FloatField(1, 1) + FloatField(2, 0.5f) + FloatField(3, 0.25f) + FloatField(4, 0); }

}  // namespace

TEST(ScenePackReader, EmptyFileIsAnEmptyScene) {
  ScenePack::Scene scene;
  ASSERT_TRUE(Parse("", scene));
  // Counts are never negative, so a sum of 0 means that each list is empty.
  EXPECT_EQ(scene.geomobject_size() + scene.material_size() + scene.textureimage_size() + scene.light_size() +
                scene.camera_size(),
            0);
  EXPECT_FALSE(scene.has_environment());
  // An absent sub-message reads as the default record.
  EXPECT_FALSE(scene.environment().has_ambient());
  EXPECT_EQ(scene.environment().ambient().r(), 0.0f);
}

// Unpacked, each value has its own key; packed, one key and one length stand before all the
// floats. A reader of repeated numbers has to take both.
TEST(ScenePackReader, UnpackedAndPackedMatricesReadTheSame) {
  for (const std::string& matrix : {UnpackedMatrix(Values, 16), PackedMatrix(Values, 16)}) {
    ScenePack::Scene scene;
    ASSERT_TRUE(Parse(SceneWithMatrix(matrix), scene));
    const ScenePack::Matrix& read = scene.geomobject(0).object().matrixframe(0).matrix();
    ASSERT_EQ(read.values_size(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(read.values(i), Values[i]);
  }
  // Both forms mixed within one matrix append in order.
  ScenePack::Scene scene;
  // The first 8 values come packed and the last 8 unpacked. If the second form replaced the first
  // instead of adding to it, there would be no element 15 to read.
  ASSERT_TRUE(Parse(SceneWithMatrix(PackedMatrix(Values, 8) + UnpackedMatrix(Values + 8, 8)), scene));
  EXPECT_EQ(scene.geomobject(0).object().matrixframe(0).matrix().values(15), 16.0f);
}

// Fixes the exact bytes of the writer, by comparing them with the ones the helpers put together by
// hand.
TEST(ScenePackReader, WritesMatricesUnpackedInAscendingFieldOrder) {
  ScenePack::Scene scene;
  ScenePack::ObjectProperties* object = scene.add_geomobject()->mutable_object();
  ScenePack::MatrixFrame* frame = object->add_matrixframe();
  // Set although it is 0: once set, the field is written even with its default value, and the
  // expected bytes contain it.
  frame->set_time(0);
  for (float v : Values) frame->mutable_matrix()->add_values(v);
  object->set_name("Box");  // set last: the writer still puts field 1 first
  std::string bytes;
  ASSERT_TRUE(scene.SerializeToString(&bytes));
  EXPECT_EQ(bytes, SceneWithMatrix(UnpackedMatrix(Values, 16)));
  // 16 values of key 0x0D and four bytes each.
  EXPECT_EQ(UnpackedMatrix(Values, 16).size(), 80u);
  // A key is the field number times 8 plus the wire type: field 1 with type 5, four fixed bytes,
  // gives 1 * 8 + 5 = 13, or 0x0D.
  EXPECT_EQ(UnpackedMatrix(Values, 16)[0], '\x0D');
}

TEST(ScenePackReader, UnknownFieldsAreSkippedAndKept) {
  // Field 2 of GeomObject is not defined; neither is field 99 of Scene (a group and a fixed64 among them).
  const std::string unknownInObject = BytesField(2, "whatever") + Key(2, 0) + Varint(300);
  const std::string geom = BytesField(1, ObjectProperties("Box", UnpackedMatrix(Values, 16))) + unknownInObject;
  // A known field number with the wrong wire type is an unknown field too.
  const std::string bytes = BytesField(3, geom) + Key(3, 0) + Varint(5) + Key(99, 1) + std::string(8, '\x01') + Key(98, 3) +
                            VarintField(1, 5) + Key(98, 4) + BytesField(7, "{}");
  ScenePack::Scene scene;
  ASSERT_TRUE(Parse(bytes, scene));
  ASSERT_EQ(scene.geomobject_size(), 1);
  EXPECT_EQ(scene.geomobject(0).object().name(), "Box");
  EXPECT_EQ(scene.geomobject(0).meshframe_size(), 0);
  EXPECT_EQ(scene.metadata(), "{}");
  // The skipped fields are kept with the record, so writing the scene again does not lose them.
  EXPECT_GT(scene.geomobject(0).GetReflection()->GetUnknownFields(scene.geomobject(0)).field_count(), 0);
}

// Nothing is joined and nothing is refused: a later value of a non-repeated field replaces the
// earlier one.
TEST(ScenePackReader, LastValueOfASingularFieldWins) {
  const std::string bytes = BytesField(7, "first") + BytesField(7, "second");
  ScenePack::Scene scene;
  ASSERT_TRUE(Parse(bytes, scene));
  EXPECT_EQ(scene.metadata(), "second");
}

TEST(ScenePackReader, OptionalFieldsReadAsZero) {
  // A material without alphaRef, a texture map without addressModes.
  const std::string map = BytesField(1, "Diffuse") + VarintField(3, 0) + BytesField(6, "a.dds");
  // Everything required is there, so the parse succeeds and the zeros below come from absent
  // fields. has_alpharef() is what tells an absent value from a stored 0.
  const std::string material = BytesField(1, "M") + BytesField(2, Color()) + BytesField(3, Color()) +
                               BytesField(4, Color()) + BytesField(5, Color()) + FloatField(6, 8) +
                               VarintField(7, 0) + BytesField(9, map);
  ScenePack::Scene scene;
  ASSERT_TRUE(Parse(BytesField(2, material), scene));
  EXPECT_FALSE(scene.material(0).has_alpharef());
  EXPECT_EQ(scene.material(0).alpharef(), 0);
  EXPECT_EQ(scene.material(0).texturemap(0).addressmodes(), 0);
  EXPECT_EQ(scene.material(0).diffuse().g(), 0.5f);
}

// Each record leaves out one thing, and the error has to name it by its path, such as "diffuse.a"
// for a channel or "matrixFrame[0].time" for a field of a list element.
TEST(ScenePackReader, MissingRequiredFieldsFailTheWholePack) {
  const std::string colors =
      BytesField(2, Color()) + BytesField(3, Color()) + BytesField(4, Color()) + BytesField(5, Color());
  struct Case {
    const char* what;
    std::string bytes;
    const char* field;
  };
  // The last case does contain a type, but 7 is not a value of the enum. The parser puts such a
  // value among the unknown fields, so the required field counts as missing.
  const Case cases[] = {
      {"material without power", BytesField(2, BytesField(1, "M") + colors + VarintField(7, 1)), "power"},
      {"material without twoSided", BytesField(2, BytesField(1, "M") + colors + FloatField(6, 1)), "twoSided"},
      {"material without its specular colour",
       BytesField(2, BytesField(1, "M") + BytesField(2, Color()) + BytesField(3, Color()) + BytesField(5, Color()) +
                         FloatField(6, 1) + VarintField(7, 1)),
       "specular"},
      {"colour without alpha",
       BytesField(2, BytesField(1, "M") + BytesField(2, FloatField(1, 1) + FloatField(2, 1) + FloatField(3, 1)) +
                         BytesField(3, Color()) + BytesField(4, Color()) + BytesField(5, Color()) + FloatField(6, 1) +
                         VarintField(7, 1)),
       "diffuse.a"},
      {"object without name", BytesField(3, BytesField(1, "")), "object.name"},
      {"key without time", BytesField(3, BytesField(1, BytesField(1, "B") + BytesField(5, BytesField(2, "")))),
       "matrixFrame[0].time"},
      {"mesh without vertices",
       BytesField(3, BytesField(1, ObjectProperties("B", "")) + BytesField(3, VarintField(1, 33) +
                                                                                BytesField(2, VarintField(3, 0)))),
       "vertices"},
      {"light type out of range",
       BytesField(4, BytesField(1, ObjectProperties("L", "")) + VarintField(2, 7) + BytesField(3, Color()) +
                         BytesField(4, Color()) + BytesField(5, Color())),
       "type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScenePack::Scene scene;
    std::string error;
    EXPECT_FALSE(Parse(c.bytes, scene, &error));
    // Three parts are looked for separately: the pack's name, the kind of error and the field. The
    // wording between them is left open.
    EXPECT_NE(error.find("TEST.SSS"), std::string::npos) << error;
    EXPECT_NE(error.find("missing required fields"), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
    // Nothing of a failed pack is left to build from.
    EXPECT_EQ(scene.ByteSizeLong(), 0u);
  }
}

// The counterpart of "mesh without vertices" above: field 4 is present but empty, and that
// satisfies the requirement. The object's matrix has no values either, which passes here because a
// repeated field cannot be required; the builder's checks are where matrix sizes are counted.
TEST(ScenePackReader, MeshWithoutOptionalFieldsParses) {
  const std::string mesh = VarintField(3, 0) + BytesField(4, "");
  ScenePack::Scene scene;
  ASSERT_TRUE(Parse(BytesField(3, BytesField(1, ObjectProperties("B", "")) +
                                     BytesField(3, VarintField(1, 33) + BytesField(2, mesh))),
                    scene));
  const ScenePack::Mesh& read = scene.geomobject(0).meshframe(0).mesh(0);
  EXPECT_FALSE(read.has_vertexformat());
  EXPECT_FALSE(read.has_numindices());
  EXPECT_FALSE(read.has_indices());
}

// There are two kinds of refusal. "malformed" means the parser could not decode the bytes; "ends
// early" means it stopped at a key that closes the record while data was still left.
TEST(ScenePackReader, MalformedDataFailsWithItsReason) {
  const std::string good = SceneWithMatrix(UnpackedMatrix(Values, 16));
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  // Cutting 3 bytes splits the last float and leaves the enclosing lengths pointing past the end.
  // In the second case a length of 1000 is followed by 3 bytes. Wire types stop at 5, so 7 has no
  // meaning. A 64-bit varint takes at most ten bytes, and the last case goes on for twelve.
  const Case cases[] = {
      {"cut in the middle", good.substr(0, good.size() - 3), "malformed"},
      {"length past the end", Key(3, 2) + Varint(1000) + "abc", "malformed"},
      {"end of group at the top", good + Key(5, 4), "ends early"},
      {"bytes after a zero key", good + std::string(1, '\0') + "junk", "ends early"},
      {"bad wire type 7", Key(3, 7), "malformed"},
      {"varint longer than ten bytes", Key(7, 0) + std::string(11, '\xFF') + "\x01", "malformed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScenePack::Scene scene;
    std::string error;
    EXPECT_FALSE(Parse(c.bytes, scene, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(scene.ByteSizeLong(), 0u);
  }
}

// Takes the message apart into a fixed head, the position and a fixed tail, so a position added a
// second time by another layer would break the match.
TEST(ScenePackReader, EndsEarlyNamesItsBytePositionOnce) {
  const std::string good = SceneWithMatrix(UnpackedMatrix(Values, 16));
  const std::string head = "TEST.SSS: the scene record ends early, at byte ";
  const std::string tail = " (an end-of-group key, or a zero key with data after it)";
  for (const std::string& bytes : {good + Key(5, 4), good + std::string(1, '\0') + "junk"}) {
    ScenePack::Scene scene;
    std::string error;
    EXPECT_FALSE(Parse(bytes, scene, &error));
    // The reason, then nothing after it: the position stands once, between the two.
    ASSERT_GT(error.size(), head.size() + tail.size()) << error;
    EXPECT_EQ(error.substr(0, head.size()), head) << error;
    EXPECT_EQ(error.substr(error.size() - tail.size()), tail) << error;
    const std::string position = error.substr(head.size(), error.size() - head.size() - tail.size());
    EXPECT_EQ(position.find_first_not_of("0123456789"), std::string::npos) << error;
    // Only a lower bound: the parser gets through the whole good record before it stops, and
    // whether the closing key itself is counted is left open.
    EXPECT_GE(std::stoul(position), good.size()) << error;
  }
}

TEST(ScenePackReader, RecursionLimitStopsDeepNesting) {
  // Unknown groups nest without bound in the wire format; the reader gives up past its limit.
  auto nested = [](int depth) {
    std::string bytes;
    for (int i = 0; i < depth; ++i) bytes += Key(50, 3);
    for (int i = 0; i < depth; ++i) bytes += Key(50, 4);
    return bytes;
  };
  ScenePack::Scene scene;
  // The size limit of 1 << 20 is far above these few bytes, so the depth limit of 20 alone
  // decides: 10 levels pass and 30 do not.
  ScenePack::CScenePackReader reader(1 << 20, 20);
  // data() and size() come from two separate strings of equal content. Both live until the end of
  // the full expression, so the pointer stays valid during the call.
  EXPECT_TRUE(reader.Parse("DEEP.SSS", nested(10).data(), nested(10).size(), scene)) << reader.GetError();
  EXPECT_FALSE(reader.Parse("DEEP.SSS", nested(30).data(), nested(30).size(), scene));
  EXPECT_NE(reader.GetError().find("nested deeper than 20"), std::string::npos) << reader.GetError();
  // The default limit is the loader's 100.
  ScenePack::CScenePackReader defaults;
  EXPECT_EQ(defaults.GetRecursionLimit(), 100);
  EXPECT_FALSE(defaults.Parse("DEEP.SSS", nested(150).data(), nested(150).size(), scene));
}

TEST(ScenePackReader, SizeLimitRejectsLargerPacks) {
  const std::string pack = BytesField(7, std::string(1000, 'x'));
  ScenePack::Scene scene;
  // 671088640 is 640 * 1024 * 1024, that is 640 MiB.
  EXPECT_EQ(ScenePack::CScenePackReader().GetTotalBytesLimit(), 671088640u);
  // The limit is inclusive: a pack of exactly that size still passes, and one byte less, below,
  // refuses it. The pack is 1003 bytes: one for the key, two for the length and 1000 of text.
  for (std::size_t limit : {pack.size(), pack.size() + 1}) {
    ScenePack::CScenePackReader reader(limit, 100);
    EXPECT_TRUE(reader.Parse("BIG.SSS", pack.data(), pack.size(), scene)) << reader.GetError();
  }
  // Through a buffer and through a stream that does not know its length.
  ScenePack::CScenePackReader small(pack.size() - 1, 100);
  EXPECT_FALSE(small.Parse("BIG.SSS", pack.data(), pack.size(), scene));
  EXPECT_NE(small.GetError().find("larger than the limit"), std::string::npos) << small.GetError();
  // Hands out 7 bytes at a time, so the reader cannot compare a known length with the limit up
  // front and has to notice while reading.
  google::protobuf::io::ArrayInputStream stream(pack.data(), static_cast<int>(pack.size()), 7);
  EXPECT_FALSE(small.Parse("BIG.SSS", stream, scene));
  EXPECT_NE(small.GetError().find("larger than the limit"), std::string::npos) << small.GetError();
  // The loop above left the scene filled, so an empty scene here shows that a failed parse clears
  // what an earlier one stored.
  EXPECT_EQ(scene.ByteSizeLong(), 0u);
}

TEST(ScenePackReader, ReadsTheBuiltPacks) {
  ScenePack::Scene scene;
  const std::string basic = ReadPack("BASIC.SSS");
  // Needed because a file that was not found would parse without an error and only show up as
  // wrong counts below.
  ASSERT_FALSE(basic.empty());
  std::string error;
  ASSERT_TRUE(Parse(basic, scene, &error)) << error;
  // These counts and values mirror the content of BASIC.SSS, so a change to that pack has to be
  // repeated here.
  EXPECT_EQ(scene.material_size(), 2);
  EXPECT_EQ(scene.textureimage_size(), 3);
  EXPECT_EQ(scene.light_size(), 1);
  EXPECT_EQ(scene.camera_size(), 1);
  EXPECT_TRUE(scene.environment().has_ambient());
  EXPECT_EQ(scene.light(0).type(), ScenePack::Light::POINT);
  EXPECT_FLOAT_EQ(scene.light(0).range(), 160.0f);

  // Read through a stream in small pieces, as the loader's storage stream hands them out.
  google::protobuf::io::ArrayInputStream stream(basic.data(), static_cast<int>(basic.size()), 4096);
  ScenePack::Scene streamed;
  ScenePack::CScenePackReader reader;
  ASSERT_TRUE(reader.Parse("BASIC.SSS", stream, streamed)) << reader.GetError();
  EXPECT_EQ(streamed.SerializeAsString(), scene.SerializeAsString());

  ScenePack::Scene cameras;
  ASSERT_TRUE(Parse(ReadPack("CAMERAS.SSS"), cameras, &error)) << error;
  // Also catches a missing CAMERAS.SSS, which would parse as a scene without a camera. It is fatal
  // because camera 0 is read next.
  ASSERT_EQ(cameras.camera_size(), 1);
  EXPECT_EQ(cameras.camera(0).object().matrixframe_size(), 5);
  EXPECT_EQ(cameras.geomobject(0).object().name(), "Path01_target");
}
