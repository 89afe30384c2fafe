using System.Collections;
using System.Globalization;
using System.Threading;
using KavexEngine;

// The demo game's one script: it shows in the player log that scripts wake,
// start, update and resume coroutines, and that they see the keyboard; that
// they make and place game objects, keep preferences, and that the engine
// refuses its calls from other threads.
public class Demo : MonoBehaviour
{
    int m_Updates;

    void Awake()
    {
        Debug.Log("Demo: Awake");
    }

    void Start()
    {
        Debug.Log("Demo: Start");
        StartCoroutine(ResumeAfterHalfASecond());
    }

    // On the second frame, after the first update: what the engine's
    // classes answer the script.
    void ShowEngineCalls()
    {
        SpawnCrate();
        PlayerPrefs.SetInt("demo", 42);
        Debug.Log("Demo: prefs " + PlayerPrefs.GetInt("demo"));
        string[] levels = QualitySettings.names;
        Debug.Log("Demo: quality " + levels[QualitySettings.GetQualityLevel()] + " of " + levels.Length);
        Debug.Log("Demo: screen " + Screen.width + "x" + Screen.height);
    }

    // A crate under the player, placed in world space, and a worker thread
    // that may not read its position.
    void SpawnCrate()
    {
        GameObject player = new GameObject("Player");
        GameObject crate = new GameObject("Crate");
        Transform crateTransform = crate.transform;
        crateTransform.parent = player.transform;
        crateTransform.position = new Vector3(1, 2, 3);
        Vector3 p = crateTransform.position;
        Debug.Log(string.Format(CultureInfo.InvariantCulture, "Demo: spawned {0} at ({1:F1}, {2:F1}, {3:F1}) under {4}",
                                crate.name, p.x, p.y, p.z, crateTransform.parent.name));

        bool refused = false;
        Thread worker = new Thread(() =>
        {
            try
            {
                Vector3 unused = crateTransform.position;
            }
            catch (KavexException)
            {
                refused = true;
            }
        });
        worker.Start();
        worker.Join();
        if (refused)
            Debug.Log("Demo: worker refused");
    }

    // Logs the first update and then every 60th (the 61st, the 121st, ...),
    // about once a second at the player's 60 frames a second, with the
    // number of the update.
    void Update()
    {
        ++m_Updates;
        if (m_Updates % 60 == 1)
            Debug.Log("Demo: Update " + m_Updates);
        if (m_Updates == 2)
            ShowEngineCalls();
        // What the player types reaches the script (in a window; batch mode
        // reads no keyboard).
        if (Input.GetKeyDown("space"))
            Debug.Log("Demo: space pressed");
    }

    IEnumerator ResumeAfterHalfASecond()
    {
        yield return new WaitForSeconds(0.5f);
        Debug.Log("Demo: coroutine resumed");
    }
}
