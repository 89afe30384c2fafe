// The engine's messages, one row each:
//   KAVEX_MESSAGE(constant, name, options, parameter type, script parameter class)
// Options are the KAVEX_MSG_* bits below; the parameter type `void` means the
// message carries no value. The name is also the script method that receives
// the message, so it is part of the script interface. Message IDs come from
// the numbering at engine start (optimized messages first, then byte order of
// the names); the order of the rows does not matter, and adding or removing a
// row renumbers the others.
//
// No include guard: the includer defines KAVEX_MESSAGE and expands the rows.

#ifndef KAVEX_MESSAGE
#error "define KAVEX_MESSAGE before including the message list"
#endif

// One row per message reads as a table.
// clang-format off
#define KAVEX_MSG_NONE MessageIdentifier::kNoOptions
#define KAVEX_MSG_SCRIPTS MessageIdentifier::kSendToScripts
#define KAVEX_MSG_SKIP_DISABLED MessageIdentifier::kSkipDisabledBehaviours
#define KAVEX_MSG_OPTIMIZED MessageIdentifier::kOptimizedMessage

// Shared module interfaces: physics contacts and triggers, animation, particles.
KAVEX_MESSAGE(kAnimatorIK, "OnAnimatorIK", KAVEX_MSG_SCRIPTS | KAVEX_MSG_SKIP_DISABLED | KAVEX_MSG_OPTIMIZED, int, nullptr)
KAVEX_MESSAGE(kAnimatorMove, "OnAnimatorMove", KAVEX_MSG_SCRIPTS | KAVEX_MSG_SKIP_DISABLED | KAVEX_MSG_OPTIMIZED, void, nullptr)
KAVEX_MESSAGE(kAnimatorMoveBuiltin, "OnAnimatorMoveBuiltin", KAVEX_MSG_NONE, RootMotionData, nullptr)
KAVEX_MESSAGE(kEnterContact, "OnCollisionEnter", KAVEX_MSG_SCRIPTS | KAVEX_MSG_OPTIMIZED, Collision, nullptr)
KAVEX_MESSAGE(kExitContact, "OnCollisionExit", KAVEX_MSG_SCRIPTS | KAVEX_MSG_OPTIMIZED, Collision, nullptr)
KAVEX_MESSAGE(kStayContact, "OnCollisionStay", KAVEX_MSG_SCRIPTS | KAVEX_MSG_OPTIMIZED, Collision, nullptr)
KAVEX_MESSAGE(kEnterTrigger, "OnTriggerEnter", KAVEX_MSG_SCRIPTS, Collider, nullptr)
KAVEX_MESSAGE(kExitTrigger, "OnTriggerExit", KAVEX_MSG_SCRIPTS, Collider, nullptr)
KAVEX_MESSAGE(kStayTrigger, "OnTriggerStay", KAVEX_MSG_SCRIPTS | KAVEX_MSG_OPTIMIZED, Collider, nullptr)
KAVEX_MESSAGE(kDidVelocityChange, "OnDidVelocityChange", KAVEX_MSG_SKIP_DISABLED | KAVEX_MSG_OPTIMIZED, Vector3f, nullptr)
KAVEX_MESSAGE(kJointBreak, "OnJointBreak", KAVEX_MSG_SCRIPTS, float, nullptr)
KAVEX_MESSAGE(kParticleCollisionEvent, "OnParticleCollision", KAVEX_MSG_SCRIPTS, GameObject, nullptr)
KAVEX_MESSAGE(kParticleTriggerEvent, "OnParticleTrigger", KAVEX_MSG_SCRIPTS, void, nullptr)

// 2D physics.
KAVEX_MESSAGE(kCollisionEnter2D, "OnCollisionEnter2D", KAVEX_MSG_SCRIPTS | KAVEX_MSG_OPTIMIZED, Collision2D, nullptr)
KAVEX_MESSAGE(kCollisionExit2D, "OnCollisionExit2D", KAVEX_MSG_SCRIPTS | KAVEX_MSG_OPTIMIZED, Collision2D, nullptr)
KAVEX_MESSAGE(kCollisionStay2D, "OnCollisionStay2D", KAVEX_MSG_SCRIPTS | KAVEX_MSG_OPTIMIZED, Collision2D, nullptr)
KAVEX_MESSAGE(kTriggerEnter2D, "OnTriggerEnter2D", KAVEX_MSG_SCRIPTS, Collider2D, nullptr)
KAVEX_MESSAGE(kTriggerExit2D, "OnTriggerExit2D", KAVEX_MSG_SCRIPTS, Collider2D, nullptr)
KAVEX_MESSAGE(kTriggerStay2D, "OnTriggerStay2D", KAVEX_MSG_SCRIPTS, Collider2D, nullptr)
KAVEX_MESSAGE(kCompositeColliderAdded, "OnCompositeColliderAdded", KAVEX_MSG_NONE, CompositeCollider2D, nullptr)
KAVEX_MESSAGE(kCompositeColliderRemoved, "OnCompositeColliderRemoved", KAVEX_MSG_NONE, CompositeCollider2D, nullptr)
KAVEX_MESSAGE(kJointBreak2D, "OnJointBreak2D", KAVEX_MSG_SCRIPTS, Joint2D, nullptr)

// 3D physics.
KAVEX_MESSAGE(kForceRecreateCollider, "ForceRecreateCollider", KAVEX_MSG_NONE, void, nullptr)
KAVEX_MESSAGE(kControllerColliderHit, "OnControllerColliderHit", KAVEX_MSG_SCRIPTS, ScriptingObjectPtr, nullptr)

// Transform hierarchy.
KAVEX_MESSAGE(kTransformChanged, "OnTransformChanged", KAVEX_MSG_OPTIMIZED, int, nullptr)
KAVEX_MESSAGE(kBeforeTransformParentChanged, "OnBeforeTransformParentChanged", KAVEX_MSG_SCRIPTS, void, nullptr)
KAVEX_MESSAGE(kTransformParentChanged, "OnTransformParentChanged", KAVEX_MSG_SCRIPTS, void, nullptr)
KAVEX_MESSAGE(kTransformChildrenChanged, "OnTransformChildrenChanged", KAVEX_MSG_SCRIPTS, void, nullptr)
KAVEX_MESSAGE(kOnRectTransformDimensionsChange, "OnRectTransformDimensionsChange", KAVEX_MSG_SCRIPTS, void, nullptr)
KAVEX_MESSAGE(kOnRectTransformRemoved, "OnRectTransformRemoved", KAVEX_MSG_SCRIPTS, void, nullptr)

// Cameras and graphics.
KAVEX_MESSAGE(kOnWillRenderObject, "OnWillRenderObject", KAVEX_MSG_SCRIPTS | KAVEX_MSG_SKIP_DISABLED | KAVEX_MSG_OPTIMIZED, void, nullptr)
KAVEX_MESSAGE(kPreCull, "OnPreCull", KAVEX_MSG_SCRIPTS | KAVEX_MSG_SKIP_DISABLED, void, nullptr)
KAVEX_MESSAGE(kPreRender, "OnPreRender", KAVEX_MSG_SCRIPTS | KAVEX_MSG_SKIP_DISABLED, void, nullptr)
KAVEX_MESSAGE(kPostRender, "OnPostRender", KAVEX_MSG_SCRIPTS | KAVEX_MSG_SKIP_DISABLED, void, nullptr)
KAVEX_MESSAGE(kBecameVisible, "OnBecameVisible", KAVEX_MSG_SCRIPTS, void, nullptr)
KAVEX_MESSAGE(kBecameInvisible, "OnBecameInvisible", KAVEX_MSG_SCRIPTS, void, nullptr)

// Player.
KAVEX_MESSAGE(kPlayerFocus, "OnApplicationFocus", KAVEX_MSG_SCRIPTS, bool, nullptr)
KAVEX_MESSAGE(kPlayerPause, "OnApplicationPause", KAVEX_MSG_SCRIPTS, bool, nullptr)
KAVEX_MESSAGE(kPlayerQuit, "OnApplicationQuit", KAVEX_MSG_SCRIPTS, void, nullptr)

// Scene loading.
KAVEX_MESSAGE(kLevelWasLoaded, "OnLevelWasLoaded", KAVEX_MSG_SCRIPTS, int, nullptr)

// UI.
KAVEX_MESSAGE(kCanvasGroupChanged, "OnCanvasGroupChanged", KAVEX_MSG_SCRIPTS, void, nullptr)
KAVEX_MESSAGE(kCanvasHierarchyChanged, "OnCanvasHierarchyChanged", KAVEX_MSG_SCRIPTS, void, nullptr)

// Object model.
KAVEX_MESSAGE(kCullSceneChanged, "OnCullSceneChanged", KAVEX_MSG_NONE, void, nullptr)
KAVEX_MESSAGE(kDidAddComponent, "OnDidAddComponent", KAVEX_MSG_NONE, Kavex::Component, nullptr)
KAVEX_MESSAGE(kDidRemoveComponent, "OnDidRemoveComponent", KAVEX_MSG_NONE, Kavex::Component, nullptr)
KAVEX_MESSAGE(kLayerChanged, "OnLayersChanged", KAVEX_MSG_NONE, void, nullptr)

// Animation.
KAVEX_MESSAGE(kDidDeleteMotion, "OnDidDeleteMotion", KAVEX_MSG_NONE, void, nullptr)
KAVEX_MESSAGE(kDidModifyAnimatorController, "OnDidModifyAnimatorController", KAVEX_MSG_NONE, void, nullptr)
KAVEX_MESSAGE(kDidModifyAvatar, "OnDidModifyAvatar", KAVEX_MSG_NONE, void, nullptr)
KAVEX_MESSAGE(kDidModifyMotion, "OnDidModifyMotion", KAVEX_MSG_NONE, void, nullptr)
KAVEX_MESSAGE(kDidModifyOverrideClip, "OnDidModifyOverrideClip", KAVEX_MSG_NONE, void, nullptr)

// Meshes and sprites.
KAVEX_MESSAGE(kDidModifyMesh, "OnDidModifyMesh", KAVEX_MSG_NONE, void, nullptr)
KAVEX_MESSAGE(kDidModifyBounds, "OnDidModifyMeshBounds", KAVEX_MSG_NONE, void, nullptr)
KAVEX_MESSAGE(kDidDeleteMesh, "OnDidModifyMeshDelete", KAVEX_MSG_NONE, Mesh, nullptr)
KAVEX_MESSAGE(kMeshFilterChanged, "OnMeshFilterChanged", KAVEX_MSG_NONE, void, nullptr)
KAVEX_MESSAGE(kSetPolygon2D, "OnSetPolygon2D", KAVEX_MSG_NONE, Polygon2D, nullptr)
KAVEX_MESSAGE(kSpriteTilingPropertyChange, "OnSpriteTilingPropertyChange", KAVEX_MSG_NONE, SpriteTilingProperty, nullptr)

// Terrain.
KAVEX_MESSAGE(kTerrainChanged, "OnTerrainChanged", KAVEX_MSG_SCRIPTS, int, "TerrainChangedFlags")

// Legacy networking: the int values are script-side enumerations and structs.
KAVEX_MESSAGE(kConnectedToServer, "OnConnectedToServer", KAVEX_MSG_SCRIPTS, void, nullptr)
KAVEX_MESSAGE(kDisconnectedFromMasterServer, "OnDisconnectedFromMasterServer", KAVEX_MSG_SCRIPTS, int, "NetworkDisconnection")
KAVEX_MESSAGE(kDisconnectedFromServer, "OnDisconnectedFromServer", KAVEX_MSG_SCRIPTS, int, "NetworkDisconnection")
KAVEX_MESSAGE(kConnectionAttemptFailed, "OnFailedToConnect", KAVEX_MSG_SCRIPTS, int, "NetworkConnectionError")
KAVEX_MESSAGE(kMasterServerConnectionAttemptFailed, "OnFailedToConnectToMasterServer", KAVEX_MSG_SCRIPTS, int, "NetworkConnectionError")
KAVEX_MESSAGE(kMasterServerEvent, "OnMasterServerEvent", KAVEX_MSG_SCRIPTS, int, "MasterServerEvent")
KAVEX_MESSAGE(kPlayerConnected, "OnPlayerConnected", KAVEX_MSG_SCRIPTS, int, "NetworkPlayer")
KAVEX_MESSAGE(kPlayerDisconnected, "OnPlayerDisconnected", KAVEX_MSG_SCRIPTS, int, "NetworkPlayer")
KAVEX_MESSAGE(kServerInitialized, "OnServerInitialized", KAVEX_MSG_SCRIPTS, int, "NetworkPlayer")

// clang-format on

#undef KAVEX_MSG_NONE
#undef KAVEX_MSG_SCRIPTS
#undef KAVEX_MSG_SKIP_DISABLED
#undef KAVEX_MSG_OPTIMIZED
