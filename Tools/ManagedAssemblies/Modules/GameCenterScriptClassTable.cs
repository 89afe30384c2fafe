// The call-backs of the Game Center module's script class table that the
// platform class does not carry for its bindings.
namespace KavexEngine.SocialPlatforms.GameCenter
{
    public static partial class GameCenterPlatform
    {
        // The local player's details were filled in.
        static void PopulateLocalUser()
        {
        }

        // Stores an image in a slot of a player list, when the slot exists.
        static void SafeSetUserImage(ref GcUserProfileData[] array, Texture2D texture, int number)
        {
            if (array != null && number >= 0 && number < array.Length)
                array[number].image = texture;
        }
    }
}
